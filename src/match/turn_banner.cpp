/*
 * Works out one line of text from the match state and writes it to the label in every late update.
 * Dice and turn events only store text: the last throw, or a note with an end time. Describe then
 * chooses between a note that still holds and the line that Current derives from the turn, the
 * tokens and the die.
 */
#include "match/turn_banner.h"

#include "board/token_manager.h"
#include "match/dice.h"
#include "match/dice_manager.h"
#include "match/turn_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/text.h"

namespace khela {

std::string TurnBanner::ThreeSixesNote(Token::TokenType colour) {
  return std::string(TokenTypeName(colour)) + ": three sixes, turn passes";
}

std::string TurnBanner::NoMoveNote(Token::TokenType colour, int diceNum) {
  // A six no token can use still earns the next throw.
  return std::string(TokenTypeName(colour)) + " threw " + std::to_string(diceNum) + ": no move" +
         (diceNum == 6 ? ", throw again" : "");
}

void TurnBanner::OnStart() {
  if (diceManager)
    diceManager->onDiceRolled.Add([this](int n, Token::TokenType t) {
      lastThrow_ = std::string(TokenTypeName(t)) + " threw " + std::to_string(n);
    });
  if (turnManager) {
    turnManager->onSixThreeTimes.Add([this](Token::TokenType t) { Note(ThreeSixesNote(t)); });
    turnManager->onNoMove.Add([this](Token::TokenType t, int n) { Note(NoMoveNote(t, n)); });
  }
}

void TurnBanner::Note(std::string text) {
  note_ = std::move(text);
  // A note set at engine time 10.0 can show until just before 11.6.
  noteUntil_ = engine().time().time + kNoteSeconds;
}

std::string TurnBanner::Describe() const {
  if (!note_.empty() && turnManager && !turnManager->MatchEnded()) {
    const Dice* die = diceManager ? diceManager->GetCurrentActiveDice() : nullptr;
    if (engine().time().time < noteUntil_ && !(die && die->rolling)) return note_;
  }
  return Current();
}

std::string TurnBanner::Current() const {
  // The colour list is empty until the turn manager's Init; without this test the banner would
  // name Blue, the fallback colour.
  if (!turnManager || !tokenManager || !diceManager || turnManager->selectedTypes.empty()) return "";
  if (turnManager->MatchEnded()) return "Game over";
  const Token::TokenType colour = turnManager->GetCurrentTokenType();
  const std::string name = TokenTypeName(colour);
  // Tested before the die, because otherwise the last throw would be shown while tokens wait to be
  // chosen.
  for (Token* t : tokenManager->GetTokensOfType(colour))
    if (t->SelectionMode()) return name + ": choose a token";
  Dice* die = diceManager->GetCurrentActiveDice();
  // NextTurn changes the colour before StartTurn shows its die, so a die still in view from the
  // turn before must not count.
  const bool shown = die && die->gameObject().activeInHierarchy() && diceManager->activeDice == colour;
  if (shown && die->rolling) return name + " throws";
  if (shown && die->enableUserInteraction && turnManager->GetCurrentTokenPlayer() == Token::TokenPlayer::Human)
    return name + " to throw";
  if (shown && turnManager->GetCurrentTokenPlayer() == Token::TokenPlayer::Computer && lastThrow_.empty())
    return name + " is thinking";
  return lastThrow_;
}

void TurnBanner::OnLateUpdate() {
  // Dropped as soon as it gives way; otherwise a short roll could end before noteUntil_ and bring
  // the old note back.
  if (!note_.empty() && Describe() != note_) note_.clear();
  if (label) label->text = Describe();
}

}  // namespace khela
