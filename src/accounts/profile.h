#pragma once
// Profile: the menu's name and phone labels, filled from the save store; retried every
// frame while the name label is empty.
#include "platform/engine/component.h"

namespace khela {

class Text;

class Profile : public Component {
 public:
  Text* PlayerName = nullptr;
  Text* PhoneNumber = nullptr;
  void LoadData();

 protected:
  void OnStart() override { LoadData(); }
  void OnUpdate() override;
};

}  // namespace khela
