#pragma once
// MatchResult: ends a board match on this device. Whenever every token is at rest it
// adds one marker child to a colour's finish holder ("PlayerBlue", "PlayerGreen") for
// each of its tokens that has newly reached its finishing square; when a holder has
// four, that colour has won: the turn loop stops and the result panel names the winner.
// Its button goes back to the main menu.
#include <memory>
#include <set>

#include "board/token.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace khela {

class AudioClip;
class Text;
class TokenManager;
class TurnManager;

class MatchResult : public Component {
 public:
  using OnMatchOver = Event<Token::TokenType, int>;  // winner, turns played

  GameObject* PlayerBlue = nullptr;
  GameObject* PlayerRed = nullptr;
  GameObject* PlayerGreen = nullptr;
  GameObject* PlayerYellow = nullptr;
  GameObject* resultPanel = nullptr;  // hidden until the match ends
  Text* resultText = nullptr;
  std::shared_ptr<const AudioClip> winAudioClip;  // played when the match is won
  OnMatchOver onMatchOver;

  static constexpr int kTokensToWin = 4;

  // Listens to the token manager. Call before the turn manager's Init, so the result is
  // settled before the turn manager hands out the next throw.
  void Watch(TokenManager& tokenManager, TurnManager& turnManager);
  GameObject* HolderOf(Token::TokenType type) const;
  bool Over() const { return over_; }
  Token::TokenType Winner() const { return winner_; }
  void GoToMainMenu();

 private:
  void TokensAtRest();

  TokenManager* tokenManager_ = nullptr;
  TurnManager* turnManager_ = nullptr;
  std::set<const Token*> finished_;
  bool over_ = false;
  Token::TokenType winner_ = Token::TokenType::Blue;
};

}  // namespace khela
