/*
 * Plays a computer turn in two steps: StartTurn draws a number and rolls the die with it, then
 * Play picks a token for the number shown and raises onTokenSelected. ChooseToken settles two
 * cases by rule and scores the rest as the gain of the move minus the risk to the other movable
 * tokens. The scores read the board and the engine's shared weights and change neither.
 */
#include "ai/opponent_controller.h"

#include <map>
#include <string>

#include "board/square.h"
#include "board/token_manager.h"
#include "match/dice.h"
#include "match/dice_manager.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"

namespace khela {

namespace {
// A null square counts as empty, so callers can pass a lookup result on unchecked.
bool HoldsOpponent(const Square* square, Token::TokenType own) {
  if (!square) return false;
  for (const Token* t : square->Tokens())
    if (t->Type() != own) return true;
  return false;
}
}  // namespace

OpponentWeights& OpponentController::Weights() const { return engine().Get<OpponentWeights>(); }

void OpponentController::SetDefaultWeights() {
  // In field order: finish 35, safe square 25, nobody behind 20, beating 20, together 100. The
  // weights are shared, so each controller that starts resets them for the whole engine.
  Weights().defMoveScoreParamWeights = {35, 25, 20, 20};
  Weights().defStayRiskScoreParamWeights = {25};
}

void OpponentController::OnStart() {
  isStarted = false;
  SetDefaultWeights();
}

void OpponentController::StartTurn(Token::TokenType tokenType) {
  currentTokenType = tokenType;
  // Opens the turn before the roll, since Play ignores a number while this is false.
  isStarted = true;
  const int n = engine().random().Range(minDiceNumber, maxDiceNumber + 1);
  if (!diceManager_) return;
  if (Dice* die = diceManager_->GetCurrentActiveDice()) die->StartRoutine(die->RollDice(n));
}

Token* OpponentController::ChooseToken(int diceNum) const {
  if (!tokenManager_) return nullptr;
  const auto unlocked = tokenManager_->GetUnlockedTokens(currentTokenType);
  const auto locked = tokenManager_->GetLockedTokens(currentTokenType);
  // A six takes the first locked token without scoring, whatever the unlocked ones could gain.
  if (diceNum == 6 && !locked.empty()) return locked.front();
  if (diceNum != 6 && unlocked.size() == 1) return unlocked.front();
  const auto movable = tokenManager_->GetMovableTokens(currentTokenType, diceNum);
  // The starting bar is -100 with the default weights. A move scores at least 0 and each other
  // token at risk takes off 25, so with up to four others no candidate falls below it.
  int best = -Weights().defMoveScoreParamWeights.GetSum();
  std::map<int, std::vector<Token*>> groups;
  for (Token* t : movable) {
    const int score = GetFinalScore(*t, movable, diceNum);
    if (score < best) continue;
    groups[score].push_back(t);
    best = score;
  }
  Log::Debug("Highest Score: " + std::to_string(best));
  // Equal scores keep the order of movable: for 20, 45, 45 the second token is returned. With
  // nothing movable the map is empty and the result is null.
  auto it = groups.find(best);
  return it == groups.end() || it->second.empty() ? nullptr : it->second.front();
}

void OpponentController::Play(int diceNum) {
  if (!isStarted) return;
  Token* chosen = ChooseToken(diceNum);
  if (onTokenSelected.HasListeners()) onTokenSelected.Raise(chosen ? &chosen->gameObject() : nullptr);
  isStarted = false;
}

int OpponentController::GetFinalScore(const Token& currToken, const std::vector<Token*>& others, int diceNum) const {
  int score = GetMoveScore(Weights().defMoveScoreParamWeights, currToken, diceNum);
  // Only tokens that stay behind count, as the moving one leaves its square. A move worth 45 with
  // one other token at risk gives 45 - 25 = 20.
  for (const Token* o : others)
    if (o != &currToken) score -= GetStayRiskScore(Weights().defStayRiskScoreParamWeights, *o);
  return score;
}

int OpponentController::GetMoveScore(const MoveScoreParameterWeights& w, const Token& token, int diceNum) const {
  return w.ToFinishPoint * IsToFinishPoint(token, diceNum) + w.ToSafeSquare * IsToSafeSquare(token, diceNum) +
         w.NoTokenBehind * IsNoTokenBehind(token, diceNum) + w.BeatsOther * IsBeatsOther(token, diceNum);
}

int OpponentController::GetStayRiskScore(const StayRiskScoreParameterWeights& w, const Token& token) const {
  if (IsInSafeSquare(token)) return 0;
  return w.AnyTokenBehind * IsInBeatRange(token);
}

int OpponentController::IsToFinishPoint(const Token& token, int diceNum) {
  const Square* dest = token.GetNextSquare(diceNum);
  return dest && dest->gameObject().CompareTag("FinishPoint") ? 1 : 0;
}

int OpponentController::IsToSafeSquare(const Token& token, int diceNum) {
  const Square* dest = token.GetNextSquare(diceNum);
  return dest && dest->Safe() ? 1 : 0;
}

int OpponentController::IsBeatsOther(const Token& token, int diceNum) {
  const Square* dest = token.GetNextSquare(diceNum);
  return dest && !dest->Safe() && HoldsOpponent(dest, token.Type()) ? 1 : 0;
}

int OpponentController::IsNoTokenBehind(const Token& token, int diceNum) {
  // The lookups start at the landing index: a token at 10 throwing 4 asks for 14 down to 9.
  const int p = token.CurrentWaypointIndex() + diceNum;
  for (int k = 0; k < BACK_RADIUS; ++k)
    if (HoldsOpponent(token.GetPreviousSquareFrom(p - k), token.Type())) return 0;
  return 1;
}

int OpponentController::IsInBeatRange(const Token& token) {
  if (!token.CurrentSquare()) return 0;
  // Starts at 1 and includes BACK_RADIUS, so it covers the distances one throw of 1 to 6 can
  // bridge.
  for (int k = 1; k <= BACK_RADIUS; ++k)
    if (HoldsOpponent(token.GetPreviousSquare(k), token.Type())) return 1;
  return 0;
}

bool OpponentController::IsInSafeSquare(const Token& token) {
  const Square* s = token.CurrentSquare();
  // A token on no square counts as safe and so adds no risk.
  return !s || s->Safe();
}

}  // namespace khela
