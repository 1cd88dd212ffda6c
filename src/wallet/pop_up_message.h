#pragma once
// PopUpMessage: a short message that shows over the screen for `seconds` and goes
// away by itself. While one is on screen a second is not shown. Its colour is the
// label's, which callers may set after showing it.
#include <string>

#include "platform/engine/component.h"
#include "wallet/pop_up_host.h"

namespace khela {

class GameObject;
class Text;

class PopUpMessage : public Component, public PopUpHost {
 public:
  GameObject* panel = nullptr;  // shown while the message is on screen
  Text* message = nullptr;
  double seconds = 2.5;

  void PopUp(const std::string& text) override;
  Text* PopUpText() override { return message; }
  bool showing() const;

 protected:
  // A pop-up whose screen closes goes with it (its timer stops with the screen).
  void OnDisable() override;

 private:
  Routine HideLater();
};

}  // namespace khela
