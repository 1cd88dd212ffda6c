#pragma once
// PlayerIdCard: the menu's own-id row. Shows the signed-in player's id (the save store's
// "PlayerID", which friends type into their referral box) and copies it to the clipboard
// when the copy button is pressed, saying "Copied" for a moment.
#include <string>

#include "platform/engine/component.h"

namespace khela {

class Text;

class PlayerIdCard : public Component {
 public:
  static constexpr double kCopiedSeconds = 1.5;

  Text* idText = nullptr;
  Text* copiedText = nullptr;

  void Copy();

 protected:
  void OnStart() override { Load(); }
  void OnUpdate() override;

 private:
  void Load();
  std::string id_;
};

}  // namespace khela
