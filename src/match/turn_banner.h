#pragma once
// TurnBanner: one line at the top of the board telling the players what the match waits
// for: "Blue to throw", "Green threw 4", "Blue: choose a token", "Green is thinking".
// When a turn passes without a move it says why ("Blue: three sixes, turn passes",
// "Blue threw 3: no move", "Blue threw 6: no move, throw again") for kNoteSeconds of engine time, or until the next throw
// starts, whichever comes first.
#include <string>

#include "board/token.h"
#include "platform/engine/component.h"

namespace khela {

class DiceManager;
class Text;
class TokenManager;
class TurnManager;

class TurnBanner : public Component {
 public:
  TurnManager* turnManager = nullptr;
  TokenManager* tokenManager = nullptr;
  DiceManager* diceManager = nullptr;
  Text* label = nullptr;

  // What the banner shows now.
  std::string Describe() const;

  static constexpr double kNoteSeconds = 1.6;
  static std::string ThreeSixesNote(Token::TokenType colour);
  static std::string NoMoveNote(Token::TokenType colour, int diceNum);

 protected:
  void OnStart() override;
  void OnLateUpdate() override;

 private:
  void Note(std::string text);
  std::string Current() const;

  std::string lastThrow_;
  std::string note_;
  double noteUntil_ = 0;
};

}  // namespace khela
