#pragma once
// TurnPlayer: a player of the match that no person's tap on this device stands for. The
// turn manager hands it the turns of its colours: StartTurn when such a colour's turn
// opens (it throws that colour's die), Play once the die has shown the number (it
// chooses a token and raises onTokenSelected, like a tap). The computer opponent is one.
#include "board/token.h"

namespace khela {

class DiceManager;
class TokenManager;

class TurnPlayer {
 public:
  virtual ~TurnPlayer() = default;

  // Raised with the chosen token's scene object (null when none can move).
  Token::OnTokenSelected onTokenSelected;

  // The board it plays on: the token sets and the dice.
  virtual void SetTokenManager(TokenManager* tokens) = 0;
  virtual void SetDiceManager(DiceManager* dice) = 0;
  // A turn of `colour` opens.
  virtual void StartTurn(Token::TokenType colour) = 0;
  // The colour's die has shown `diceNum`.
  virtual void Play(int diceNum) = 0;
};

}  // namespace khela
