/*
 * Runs the match as an event loop: OpenTurn starts the StartTurn routine, a throw comes back
 * through DiceRolled, a choice through TokenSelected, and the tokens coming to rest through
 * TokenAnimationsEnd, which opens the next throw. Init must run before StartFirstTurn, since it
 * fills the colour list and connects these events. A branch that sets no token moving has to open
 * the next turn itself. Once matchEnded_ is set, these entry points do nothing.
 */
#include "match/turn_manager.h"

#include "board/board_highlighter.h"
#include "board/token_manager.h"
#include "match/dice.h"
#include "match/dice_manager.h"
#include "match/turn_player.h"
#include "platform/engine/engine.h"
#include "rules/board_rules.h"

namespace khela {

// The token sets must already exist, because tap handlers are attached to the tokens held at this
// moment. Handlers are added and not removed here, so call it once per match.
void TurnManager::Init(TokenManager& tm, DiceManager& dm, TurnPlayer& oc, BoardHighlighter& hl) {
  tokenManager = &tm;
  diceManager = &dm;
  opponentCtrl = &oc;
  highlighter = &hl;
  opponentCtrl->onTokenSelected.Add([this](GameObject* go) { TokenSelected(go); });
  opponentCtrl->SetTokenManager(&tm);
  diceManager->onDiceRolled.Add([this](int n, Token::TokenType t) { DiceRolled(n, t); });
  dice = diceManager->GetCurrentActiveDice();
  tokenManager->onTokenAnimationsDone.Add([this] { TokenAnimationsEnd(); });
  selectedTypes.clear();
  // The order of the token manager's sets becomes the order of play.
  for (auto& [type, list] : tokenManager->Tokens()) selectedTypes.push_back(type);
  for (auto& [type, list] : tokenManager->Tokens())
    for (Token* t : list) t->onTokenSelected.Add([this](GameObject* go) { TokenSelected(go); });
}

void TurnManager::StartFirstTurn() {
  currentToken = 0;
  turnCount_ = 1;
  OpenTurn();
}

void TurnManager::OpenTurn() {
  if (!matchEnded_) StartRoutine(StartTurn());
}

Token::TokenType TurnManager::GetCurrentTokenType() const {
  return selectedTypes.empty() ? Token::TokenType::Blue : selectedTypes[currentToken];
}

// The first token of the colour answers for the whole set; a missing manager or an empty set
// counts as human.
Token::TokenPlayer TurnManager::GetCurrentTokenPlayer() const {
  if (!tokenManager) return Token::TokenPlayer::Human;
  const auto& list = tokenManager->GetTokensOfType(GetCurrentTokenType());
  return list.empty() ? Token::TokenPlayer::Human : list.front()->Player();
}

// A human's die opens after one kTurnDelay (0.7 s); the computer waits a second one, so it is
// asked to throw 1.4 s after the turn opens.
Routine TurnManager::StartTurn() {
  co_await Seconds(kTurnDelay);
  if (matchEnded_) co_return;
  const Token::TokenPlayer player = GetCurrentTokenPlayer();
  highlighter->StopHighlight();
  highlighter->Highlight(GetCurrentTokenType());
  diceManager->ShowDice(GetCurrentTokenType());
  // Read again after ShowDice, as the active die changes with the colour.
  dice = diceManager->GetCurrentActiveDice();
  if (player == Token::TokenPlayer::Human) {
    if (dice) dice->enableUserInteraction = true;
    co_return;
  }
  co_await Seconds(kTurnDelay);
  if (matchEnded_) co_return;
  if (dice) dice->enableUserInteraction = false;
  if (opponentCtrl) opponentCtrl->StartTurn(GetCurrentTokenType());
}

// Judges the throw for the colour whose turn it is, ignoring the colour passed in. The count of
// sixes is handed to the rules and stored back, so it builds up over one colour's throws until
// NextTurn clears it.
void TurnManager::DiceRolled(int diceNum, Token::TokenType) {
  if (matchEnded_) return;
  // What the throw means is the shared rules' decision (the server's model takes the same).
  const auto movable = tokenManager->GetMovableTokens(GetCurrentTokenType(), diceNum);
  const rules::ThrowDecision decision = rules::DecideThrow(diceNum, diceSixCount, movable.size());
  diceSixCount = decision.sixes;
  if (decision.result == rules::ThrowResult::ThreeSixes) {
    if (dice) dice->enableUserInteraction = false;
    if (onSixThreeTimes.HasListeners()) onSixThreeTimes.Raise(GetCurrentTokenType());
    NextTurn();
    OpenTurn();
    return;
  }
  lastDiceNum = diceNum;
  const Token::TokenPlayer player = GetCurrentTokenPlayer();
  if (decision.result == rules::ThrowResult::NoMove) {
    // Closed at once: a throw in the gap before the next turn would be cut short when
    // this die is hidden.
    if (dice) dice->enableUserInteraction = false;
    if (onNoMove.HasListeners()) onNoMove.Raise(GetCurrentTokenType(), diceNum);
    NextTurn();
    OpenTurn();
    return;
  }
  if (decision.result == rules::ThrowResult::NoMoveThrowAgain) {
    // A six that no token can use: the six still earns its throw.
    if (dice) dice->enableUserInteraction = false;
    if (onNoMove.HasListeners()) onNoMove.Raise(GetCurrentTokenType(), diceNum);
    // No NextTurn here: the colour, its count of sixes and the turn number all carry over.
    OpenTurn();
    return;
  }
  // Checked before the lone-candidate case, so the computer chooses even when one token can move;
  // its choice returns through TokenSelected.
  if (player != Token::TokenPlayer::Human) {
    // The computer's own throw: it chooses with the number its die has just shown.
    if (opponentCtrl) opponentCtrl->Play(diceNum);
    return;
  }
  if (dice) dice->enableUserInteraction = false;
  if (decision.result == rules::ThrowResult::PlayLone) {
    Token* t = movable.front();
    if (t->State() == Token::TokenState::Locked) {
      // Unlocking takes the place of a move: the number thrown is not walked as well.
      t->SetState(Token::TokenState::Unlocking);
    } else if (!t->MoveToken(diceNum)) {
      NextTurn();
      OpenTurn();
    }
    return;
  }
  for (Token* t : movable) t->SetSelectionMode(true);
}

// Serves both taps and the computer's choice. A null object or a refused move passes the turn at
// once; a locked token chosen without a six is ignored and the turn stays open.
void TurnManager::TokenSelected(GameObject* selectedToken) {
  if (matchEnded_) return;
  highlighter->StopHighlight();
  Token* t = selectedToken ? selectedToken->GetComponent<Token>() : nullptr;
  if (!t) {
    NextTurn();
    OpenTurn();
    return;
  }
  if (t->State() == Token::TokenState::Locked) {
    if (lastDiceNum == 6) t->SetState(Token::TokenState::Unlocking);
    return;
  }
  if (!t->MoveToken(lastDiceNum)) {
    NextTurn();
    OpenTurn();
  }
}

void TurnManager::TokenAnimationsEnd() {
  if (matchEnded_) return;
  if (!rules::ThrowsAgain(lastDiceNum)) NextTurn();
  OpenTurn();
}

// Listeners of onTurnEnds still see the old colour, those of onNextTurn the new one. The index
// wraps: with two colours it goes 0, 1, 0. Callers follow with OpenTurn, as this opens nothing.
void TurnManager::NextTurn() {
  onTurnEnds.Raise();
  diceSixCount = 0;
  currentToken = currentToken + 1 >= static_cast<int32_t>(selectedTypes.size()) ? 0 : currentToken + 1;
  ++turnCount_;
  if (onNextTurn.HasListeners()) onNextTurn.Raise(GetCurrentTokenType());
}

void TurnManager::EndMatch() {
  matchEnded_ = true;
  // Drops a StartTurn still waiting out its delay, which would otherwise show the next die.
  StopAllRoutines();
  if (dice) dice->enableUserInteraction = false;
  if (tokenManager)
    for (Token::TokenType t : selectedTypes) tokenManager->SetSelectionModeEnable(t, false);
}

}  // namespace khela
