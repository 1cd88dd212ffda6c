#pragma once
// The local board match set-up, opened over the main menu by its board entries: how
// many players (two or four) and the player's colour, then Play. The two choice widgets
// announce every change; BoardSetup reads which toggles are on, keeps the choice, and
// on Play hands it to GameMaster and opens the board.
#include "board/token.h"
#include "platform/engine/component.h"

namespace khela {

class Engine;
class GameObject;
class PlayerCountRadioGroup;
class Text;
class Toggle;
class TokensRadioGroup;

class BoardSetup : public Component {
 public:
  PlayerCountRadioGroup* counts = nullptr;
  TokensRadioGroup* colours = nullptr;
  Text* title = nullptr;

  // Shows the panel for a match against the computer or on one device.
  void Open(bool againstComputer);
  void Close();
  // Keeps the choice in GameMaster and loads the board.
  void Play();

  int PlayerCount() const { return playerCount_; }
  Token::TokenType Colour() const { return colour_; }
  bool AgainstComputer() const { return againstComputer_; }

  static constexpr const char* kComputerTitle = "Board vs computer";
  static constexpr const char* kDeviceTitle = "Board on one device";

 protected:
  void OnStart() override;

 private:
  void ReadToggles();

  int playerCount_ = 2;
  Token::TokenType colour_ = Token::TokenType::Blue;
  bool againstComputer_ = true;
};

// Builds the panel (hidden) under `canvas`, named "BoardSetup".
BoardSetup& BuildBoardSetupPanel(Engine& engine, GameObject& canvas);

}  // namespace khela
