#pragma once
// PlayerIdCard: the menu's own-id row. Shows the signed-in player's id (the save store's
// "PlayerID", which friends type into their referral box) and copies it to the clipboard
// when the copy button is pressed, saying "Copied" for a moment. It also fills the
// card's name line (the name once, as the player chose it) and the phone line, masked
// (MaskedPhone) and in the reader's digits.
#include <string>

#include "platform/engine/component.h"

namespace khela {

class Text;

class PlayerIdCard : public Component {
 public:
  static constexpr double kCopiedSeconds = 1.5;

  Text* idText = nullptr;
  Text* copiedText = nullptr;
  Text* nameText = nullptr;
  Text* phoneText = nullptr;

  void Copy();

 protected:
  void OnStart() override { Load(); }
  void OnUpdate() override;

 private:
  void Load();
  void ShowNameAndPhone();
  std::string id_;
  std::string phoneShownFor_;  // the language the phone line was last written for
};

// A phone number as the menu shows it: the first three and the last three digits kept,
// every other character a dot ("017•••••000"); a short one keeps its last two only.
std::string MaskedPhone(const std::string& phone);

}  // namespace khela
