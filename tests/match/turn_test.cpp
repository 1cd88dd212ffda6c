// Turn rules on the real board, two people on one device.
#include <gtest/gtest.h>

#include "board_match.h"

namespace khela::test {
namespace {

using S = Token::TokenState;
using T = Token::TokenType;

TEST(TurnTest, AThreeAtTheStartMovesNothingAndPassesAfterTheTurnDelay) {
  BoardMatch m(BoardMode::TwoHumans);
  std::vector<T> passed;
  m.turns->onNextTurn.Add([&](T t) { passed.push_back(t); });
  m.Throw(T::Blue, 3);
  for (Token* t : m.tokens->GetTokensOfType(T::Blue)) EXPECT_EQ(t->State(), S::Locked);
  EXPECT_EQ(passed, std::vector<T>{T::Green});
  // A tap on the Blue die in the gap before Green's turn throws nothing.
  Dice* blueDie = m.dice->GetCurrentActiveDice();
  m.TapWorld(blueDie->transform().position());
  EXPECT_FALSE(blueDie->rolling);
  // The Blue die stays until the next turn opens 0.7 s later, then only Green's shows.
  const double reported = m.engine.time().time - 2 * kStep;  // the tap took two frames
  EXPECT_TRUE(m.RunUntil([&] { return m.dice->activeDice == T::Green; }));
  EXPECT_NEAR(m.engine.time().time - reported, TurnManager::kTurnDelay, 2 * kStep);
  EXPECT_FALSE(m.engine.Find("DiceBlue"));
  EXPECT_TRUE(m.engine.Find("DiceGreen"));
}

TEST(TurnTest, ASixOffersAllFourLockedTokensAndTheTappedOneGlidesOutThenThrowsAgain) {
  BoardMatch m(BoardMode::TwoHumans);
  m.Throw(T::Blue, 6);
  ASSERT_EQ(m.Offered(T::Blue), m.tokens->GetTokensOfType(T::Blue));
  m.TapToken(m.Blue(2));
  EXPECT_EQ(m.Blue(2).State(), S::Unlocking);
  EXPECT_TRUE(m.Offered(T::Blue).empty());
  EXPECT_TRUE(m.RunUntil([&] { return m.Blue(2).State() == S::Idle; }));
  EXPECT_EQ(m.Blue(2).CurrentSquare()->gameObject().tag(), "BlueStartingPoint");
  for (int i : {0, 1, 3}) EXPECT_EQ(m.Blue(i).State(), S::Locked);
  // The same colour throws again.
  EXPECT_TRUE(m.RunUntil([&] { return m.DieOpen(T::Blue); }, 2));
  EXPECT_EQ(m.turns->GetCurrentTokenType(), T::Blue);
}

TEST(TurnTest, TheThirdSixInARowIsDiscardedAndTheCountRestartsForTheNextColour) {
  BoardMatch m(BoardMode::TwoHumans);
  std::vector<T> threeSixes;
  m.turns->onSixThreeTimes.Add([&](T t) { threeSixes.push_back(t); });
  m.Throw(T::Blue, 6);
  m.TapToken(m.Blue(0));
  m.Throw(T::Blue, 6);
  EXPECT_EQ(m.turns->diceSixCount, 2);
  ASSERT_EQ(m.Offered(T::Blue).size(), 4u);  // three at home and the one out
  m.Offered(T::Blue).front()->SelectToken();
  m.Throw(T::Blue, 6);
  EXPECT_EQ(threeSixes, std::vector<T>{T::Blue});
  EXPECT_EQ(m.turns->diceSixCount, 0);
  EXPECT_EQ(m.turns->GetCurrentTokenType(), T::Green);
  EXPECT_TRUE(m.Offered(T::Blue).empty());
  EXPECT_EQ(m.tokens->GetLockedTokens(T::Blue).size(), 3u);  // the third six moved nothing
  EXPECT_EQ(m.Blue(0).CurrentWaypointIndex(), 6);
  // Green's first six counts from one.
  m.Throw(T::Green, 6);
  EXPECT_EQ(m.turns->diceSixCount, 1);
}

TEST(TurnTest, ASixThenAFourKeepsTheCountUntilTheTurnPasses) {
  BoardMatch m(BoardMode::TwoHumans);
  m.Throw(T::Blue, 6);
  m.TapToken(m.Blue(1));
  m.Throw(T::Blue, 4);  // one token out: it moves by itself
  // It leaves a fading mark on each square it reaches; the marks remove themselves.
  EXPECT_TRUE(m.RunUntil([&] { return m.engine.Find("TokenTrail") != nullptr; }, 1));
  EXPECT_EQ(m.turns->diceSixCount, 1);
  EXPECT_TRUE(m.RunUntil([&] { return m.turns->GetCurrentTokenType() == T::Green; }));
  EXPECT_EQ(m.turns->diceSixCount, 0);
  EXPECT_EQ(m.Blue(1).CurrentWaypointIndex(), 4);
  EXPECT_TRUE(m.RunUntil([&] { return m.engine.Find("TokenTrail") == nullptr; }, 1));
}

TEST(TurnTest, ALoneLockedTokenGlidesOutWithoutATap) {
  BoardMatch m(BoardMode::TwoHumans, 7, false);
  const int last = m.PathLength(m.Blue(0)) - 1;
  m.Place(m.Blue(0), last);      // finished
  m.Place(m.Blue(1), last - 2);  // no room for six
  m.Place(m.Blue(2), last - 4);
  m.StartTurns();
  m.Throw(T::Blue, 6);
  EXPECT_EQ(m.Blue(3).State(), S::Unlocking);
  EXPECT_TRUE(m.Offered(T::Blue).empty());
}

TEST(TurnTest, ASixNoTokenCanUseEarnsAnotherThrow) {
  BoardMatch m(BoardMode::TwoHumans, 7, false);
  const int last = m.PathLength(m.Blue(0)) - 1;
  for (int i = 0; i < 4; ++i) m.Place(m.Blue(i), last - 1 - (i % 2));
  m.StartTurns();
  m.Throw(T::Blue, 6);
  EXPECT_TRUE(m.Offered(T::Blue).empty());
  EXPECT_TRUE(m.RunUntil([&] { return m.DieOpen(T::Blue); }, 2));
  EXPECT_EQ(m.turns->GetCurrentTokenType(), T::Blue);
  EXPECT_EQ(m.turns->diceSixCount, 1);
  m.Throw(T::Blue, 2);  // now the two tokens two squares short can finish
  EXPECT_EQ(m.Offered(T::Blue), (std::vector<Token*>{&m.Blue(1), &m.Blue(3)}));
}

TEST(TurnTest, AfterACaptureOfTwoTheNextThrowWaitsForBothToBeHome) {
  BoardMatch m(BoardMode::TwoHumans, 7, false);
  // Blue's path index 10 is Green's index 36: two Green tokens wait there.
  m.Place(m.Green(0), 36);
  m.Place(m.Green(1), 36);
  m.Place(m.Blue(0), 6);
  ASSERT_EQ(m.Green(0).CurrentSquare(), m.Blue(0).GetNextSquare(4));
  m.StartTurns();
  m.Throw(T::Blue, 4);  // the only token that can move: played at once
  bool opened = false;
  while (m.Green(0).State() != S::Locked || m.Green(1).State() != S::Locked) {
    opened |= m.dice->activeDice == T::Green;
    m.engine.Tick(kStep);
    ASSERT_LT(m.engine.time().time, 200);
  }
  EXPECT_FALSE(opened);
  EXPECT_TRUE(m.RunUntil([&] { return m.DieOpen(T::Green); }, 2));
}

}  // namespace
}  // namespace khela::test
