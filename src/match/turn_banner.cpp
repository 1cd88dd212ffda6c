#include "match/turn_banner.h"

#include "board/token_manager.h"
#include "match/dice.h"
#include "match/dice_manager.h"
#include "match/turn_manager.h"
#include "platform/engine/game_object.h"
#include "platform/ui/text.h"

namespace khela {

void TurnBanner::OnStart() {
  if (diceManager)
    diceManager->onDiceRolled.Add([this](int n, Token::TokenType t) {
      lastThrow_ = std::string(TokenTypeName(t)) + " threw " + std::to_string(n);
    });
}

std::string TurnBanner::Describe() const {
  if (!turnManager || !tokenManager || !diceManager || turnManager->selectedTypes.empty()) return "";
  if (turnManager->MatchEnded()) return "Game over";
  const Token::TokenType colour = turnManager->GetCurrentTokenType();
  const std::string name = TokenTypeName(colour);
  for (Token* t : tokenManager->GetTokensOfType(colour))
    if (t->SelectionMode()) return name + ": choose a token";
  Dice* die = diceManager->GetCurrentActiveDice();
  const bool shown = die && die->gameObject().activeInHierarchy() && diceManager->activeDice == colour;
  if (shown && die->rolling) return name + " throws";
  if (shown && die->enableUserInteraction && turnManager->GetCurrentTokenPlayer() == Token::TokenPlayer::Human)
    return name + " to throw";
  if (shown && turnManager->GetCurrentTokenPlayer() == Token::TokenPlayer::Computer && lastThrow_.empty())
    return name + " is thinking";
  return lastThrow_;
}

void TurnBanner::OnLateUpdate() {
  if (label) label->text = Describe();
}

}  // namespace khela
