#pragma once
// PopUpManager: one pop-up message on screen. Massage sets its text; DestroyThis (its
// close button, or the end of its time on screen) removes the pop-up's own object.
#include <string>

#include "platform/engine/component.h"

namespace khela {

class Text;

class PopUpManager : public Component {
 public:
  Text* PopUp = nullptr;  // the message label (scene data)

  void SetMassage(const std::string& text);
  void DestroyThis();
};

}  // namespace khela
