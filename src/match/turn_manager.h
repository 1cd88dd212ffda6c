#pragma once
// TurnManager: runs a match as a loop of turns over the token manager's colours: shows
// and highlights the current colour's die, lets its player throw, plays a lone candidate
// at once or offers several for a tap, waits until every token is at rest, then gives the
// next throw to the same colour after a six or to the next colour otherwise.
#include <vector>

#include "board/token.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace khela {

class BoardHighlighter;
class Dice;
class DiceManager;
class TokenManager;
class TurnPlayer;

class TurnManager : public Component {
 public:
  using OnNextTurn = Event<Token::TokenType>;
  using OnSixThreeTimes = Event<Token::TokenType>;
  // A throw no token of the colour can use: the colour and the number. Raised before
  // the turn passes (or, for a six, before the colour throws again).
  using OnNoMove = Event<Token::TokenType, int>;

  // Raised as a turn ends, before the next colour's turn is set: the turn-change sound.
  Event<> onTurnEnds;
  OnNextTurn onNextTurn;
  OnSixThreeTimes onSixThreeTimes;
  OnNoMove onNoMove;
  TokenManager* tokenManager = nullptr;
  Dice* dice = nullptr;
  DiceManager* diceManager = nullptr;
  TurnPlayer* opponentCtrl = nullptr;  // plays the colours whose player is the computer
  BoardHighlighter* highlighter = nullptr;
  std::vector<Token::TokenType> selectedTypes;
  int32_t currentToken = 0;
  int32_t lastDiceNum = 0;
  int32_t diceSixCount = 0;

  static constexpr double kTurnDelay = 0.7;

  void Init(TokenManager& tokenManager, DiceManager& diceManager, TurnPlayer& oppCtrl, BoardHighlighter& highlighter);
  void StartFirstTurn();
  Routine StartTurn();
  void NextTurn();
  void DiceRolled(int diceNum, Token::TokenType type);
  void TokenSelected(GameObject* selectedToken);
  void TokenAnimationsEnd();
  Token::TokenType GetCurrentTokenType() const;
  Token::TokenPlayer GetCurrentTokenPlayer() const;

  // Ends the match: no turn opens again and every later throw, tap or rest is ignored.
  void EndMatch();
  bool MatchEnded() const { return matchEnded_; }
  // Turns played so far, the current one included (0 before the first).
  int TurnCount() const { return turnCount_; }

 private:
  void OpenTurn();

  bool matchEnded_ = false;
  int turnCount_ = 0;
};

}  // namespace khela
