#pragma once
// PopUpHost: the menu's shared pop-up message as the deposit form uses it. PopUp shows
// a message unless one is already on screen; PopUpText is the label of the pop-up (shown
// or not), so a caller can recolour whatever it says.
#include <string>

namespace khela {

class Text;

class PopUpHost {
 public:
  virtual ~PopUpHost() = default;
  virtual void PopUp(const std::string& message) = 0;
  virtual Text* PopUpText() = 0;
};

}  // namespace khela
