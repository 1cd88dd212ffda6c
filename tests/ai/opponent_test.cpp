// The computer's choice of token, on the small board (ring of 16, safe 0, 4 and 8; Blue
// enters at 0, Green at 8).
#include <gtest/gtest.h>

#include "ai/opponent_controller.h"
#include "board/mini_board.h"
#include "platform/log/log.h"

namespace khela::test {
namespace {

using T = Token::TokenType;

struct Opponent : MiniBoard {
  OpponentController* ctrl = nullptr;
  std::vector<GameObject*> chosen;
  explicit Opponent(bool started = true) {
    CreateTokens();
    ctrl = &engine.CreateObject("OpponentController").AddComponent<OpponentController>();
    ctrl->SetTokenManager(tokens);
    ctrl->onTokenSelected.Add([this](GameObject* go) { chosen.push_back(go); });
    if (!started) ctrl->SetEnabled(false);  // never starts, so never sets the weights
    Frames(engine, 1);
  }
  GameObject* Play(T colour, int n) {
    ctrl->currentTokenType = colour;
    ctrl->isStarted = true;
    chosen.clear();
    ctrl->Play(n);
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_FALSE(ctrl->isStarted);
    return chosen.empty() ? nullptr : chosen.front();
  }
};

TEST(OpponentTest, StartingSetsTheSharedWeights) {
  Opponent o;
  EXPECT_EQ(o.ctrl->Weights().defMoveScoreParamWeights.GetSum(), 100);
  EXPECT_EQ(o.ctrl->Weights().defMoveScoreParamWeights.ToFinishPoint, 35);
  EXPECT_EQ(o.ctrl->Weights().defMoveScoreParamWeights.ToSafeSquare, 25);
  EXPECT_EQ(o.ctrl->Weights().defMoveScoreParamWeights.NoTokenBehind, 20);
  EXPECT_EQ(o.ctrl->Weights().defMoveScoreParamWeights.BeatsOther, 20);
  EXPECT_EQ(o.ctrl->Weights().defStayRiskScoreParamWeights.AnyTokenBehind, 25);
}

TEST(OpponentTest, ASixBringsOutTheFirstLockedTokenEvenWhenACaptureIsThere) {
  Opponent o;
  o.Unlock(o.Green(0));
  o.Move(o.Green(0), 3);  // Green on ring 11
  o.Unlock(o.Blue(1));
  o.Move(o.Blue(1), 5);   // six more would land on ring 11
  LogCapture log;
  EXPECT_EQ(o.Play(T::Blue, 6), &o.Blue(0).gameObject());
  EXPECT_FALSE(log.Contains("Highest Score: "));  // not scored
}

TEST(OpponentTest, ALoneTokenOnTheTrackIsPlayedWithoutScoring) {
  Opponent o;
  o.Unlock(o.Blue(2));
  LogCapture log;
  EXPECT_EQ(o.Play(T::Blue, 4), &o.Blue(2).gameObject());
  EXPECT_FALSE(log.Contains("Highest Score: "));
}

TEST(OpponentTest, ASixWithNothingAtHomeScoresTheTokensOnTheTrack) {
  Opponent o;
  for (int i = 0; i < 4; ++i) o.Unlock(o.Blue(i));
  o.Move(o.Blue(0), 2);
  o.Move(o.Blue(1), 3);
  o.Move(o.Blue(2), 9);
  o.Move(o.Blue(3), 10);
  o.Unlock(o.Green(0));  // Green on ring 8, the safe start Blue(0) would reach with 6
  LogCapture log;
  // Blue(0) 2 -> 8: safe (25) and clear behind (20; Green stands on the square itself,
  // not behind it). Blue(1) 3 -> 9: Green on 8 is behind (0). Blue(2) 9 -> 15 and
  // Blue(3) 10 -> 16: the Green token is behind 9 and 10, so they risk 25 each.
  EXPECT_EQ(o.Play(T::Blue, 6), &o.Blue(0).gameObject());
  EXPECT_TRUE(log.Contains("Highest Score: "));
  EXPECT_EQ(o.ctrl->GetFinalScore(o.Blue(0), o.tokens->GetMovableTokens(T::Blue, 6), 6), 45 - 50);
}

TEST(OpponentTest, TiesGoToTheEarlierTokenAndZeroWeightsPickTheFirstMovable) {
  {
    Opponent o;
    for (int i : {1, 3}) o.Unlock(o.Blue(i));
    o.Move(o.Blue(1), 1);
    o.Move(o.Blue(3), 10);  // both have plain, clear moves of 2: equal scores
    EXPECT_EQ(o.ctrl->GetFinalScore(o.Blue(1), {}, 2), o.ctrl->GetFinalScore(o.Blue(3), {}, 2));
    EXPECT_EQ(o.Play(T::Blue, 2), &o.Blue(1).gameObject());
  }
  {
    Opponent o(false);  // no controller has started: every weight is zero
    for (int i : {2, 3}) o.Unlock(o.Blue(i));
    o.Move(o.Blue(3), 3);  // 3 + 1 = 4: a safe square that would score if weighted
    EXPECT_EQ(o.ctrl->GetMoveScore(o.ctrl->Weights().defMoveScoreParamWeights, o.Blue(3), 1), 0);
    EXPECT_EQ(o.Play(T::Blue, 1), &o.Blue(2).gameObject());
  }
}

TEST(OpponentTest, BehindIsMeasuredAlongTheTokensOwnPath) {
  Opponent o;
  Token& blue = o.Blue(0);
  o.Unlock(blue);
  o.Move(blue, 2);  // ring 2, the third square of Blue's path
  Token& g = o.Green(0);
  o.Unlock(g);
  o.Move(g, 6);  // ring 14: two squares before Blue's start, four before Blue on the ring
  EXPECT_EQ(OpponentController::IsInBeatRange(blue), 0);
  o.Move(g, 3);  // ring 1: one square behind Blue on Blue's path
  EXPECT_EQ(OpponentController::IsInBeatRange(blue), 1);
  EXPECT_EQ(o.ctrl->GetStayRiskScore(o.ctrl->Weights().defStayRiskScoreParamWeights, blue), 25);
  // On a safe square the same danger costs nothing.
  o.Move(blue, 2);  // ring 4
  EXPECT_TRUE(OpponentController::IsInSafeSquare(blue));
  EXPECT_EQ(o.ctrl->GetStayRiskScore(o.ctrl->Weights().defStayRiskScoreParamWeights, blue), 0);
}

TEST(OpponentTest, DestinationPredicates) {
  Opponent o;
  Token& blue = o.Blue(0);
  o.Unlock(blue);
  o.Move(blue, 1);  // ring 1
  Token& g = o.Green(0);
  o.Unlock(g);
  o.Move(g, 12);  // ring 4, safe
  // Onto the safe square holding Green: safe, but no capture.
  EXPECT_EQ(OpponentController::IsToSafeSquare(blue, 3), 1);
  EXPECT_EQ(OpponentController::IsBeatsOther(blue, 3), 0);
  o.Move(g, 1);  // ring 5, not safe
  EXPECT_EQ(OpponentController::IsBeatsOther(blue, 4), 1);
  EXPECT_EQ(OpponentController::IsToSafeSquare(blue, 4), 0);
  // Green on 5 sits behind ring 6 .. 11 from Blue's view.
  EXPECT_EQ(OpponentController::IsNoTokenBehind(blue, 5), 0);   // to 6
  EXPECT_EQ(OpponentController::IsNoTokenBehind(blue, 10), 0);  // to 11: 5 is six back
  EXPECT_EQ(OpponentController::IsNoTokenBehind(blue, 11), 1);  // to 12: out of reach
  // The finishing square, and past the end of the path.
  o.Move(blue, 15);  // index 16, two short of the finish
  EXPECT_EQ(OpponentController::IsToFinishPoint(blue, 2), 1);
  EXPECT_EQ(OpponentController::IsToFinishPoint(blue, 1), 0);
  EXPECT_EQ(OpponentController::IsToFinishPoint(blue, 3), 0);
  EXPECT_EQ(OpponentController::IsToSafeSquare(blue, 3), 0);
}

TEST(OpponentTest, ThreeEndangeredOthersCostSeventyFive) {
  Opponent o;
  for (int i = 0; i < 4; ++i) o.Unlock(o.Blue(i));
  o.Move(o.Blue(0), 1);
  o.Move(o.Blue(1), 2);
  o.Move(o.Blue(2), 3);
  o.Move(o.Blue(3), 13);
  Token& g = o.Green(0);
  o.Unlock(g);
  o.Move(g, 8);  // ring 0, behind Blue 0..2 (ring 0 is safe, Green sits on it)
  const auto movable = o.tokens->GetMovableTokens(T::Blue, 1);
  EXPECT_EQ(o.ctrl->GetFinalScore(o.Blue(3), movable, 1), 20 - 75);  // its own move: clear behind only
}

TEST(OpponentTest, NoStartNoChoiceAndNothingMovableChoosesNone) {
  Opponent o;
  o.ctrl->Play(6);
  EXPECT_TRUE(o.chosen.empty());
  EXPECT_EQ(o.Play(T::Blue, 3), nullptr);  // all at home on a 3
}

}  // namespace
}  // namespace khela::test
