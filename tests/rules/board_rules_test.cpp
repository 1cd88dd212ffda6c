// The shared board rules: moves, captures, the exact finish, the throw decisions, turn
// order and the lockstep hash.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "rules/board_rules.h"

namespace khela::rules {
namespace {

TEST(BoardTrack, EveryColourEntersOnItsStartAndLeavesAfterItsGateway) {
  for (int k = 0; k < kColours; ++k) {
    const Colour c = static_cast<Colour>(k);
    SCOPED_TRACE(k);
    EXPECT_EQ(RingSquareOf(c, 0), kStartIndex[k]);
    EXPECT_EQ(RingSquareOf(c, kRingStretch - 1), kGatewayIndex[k]);
    EXPECT_EQ(RingSquareOf(c, kRingStretch), -1);  // the column
    EXPECT_EQ(RingSquareOf(c, kHome), -1);
    EXPECT_TRUE(IsSafeRingSquare(kStartIndex[k]));
    EXPECT_TRUE(IsSafeRingSquare((kStartIndex[k] + 8) % kRingLength));
  }
  int safe = 0;
  for (int i = 0; i < kRingLength; ++i) safe += IsSafeRingSquare(i);
  EXPECT_EQ(safe, 8);
}

TEST(BoardMoves, FollowTheSixToLeaveHomeAndTheExactFinish) {
  struct Case {
    int at, die;
    bool can;
  };
  const Case cases[] = {
      {kHome, 6, true},  {kHome, 5, false}, {kHome, 1, false}, {0, 1, true},
      {kFinishIndex - 3, 3, true},  // lands exactly on the finish
      {kFinishIndex - 3, 4, false},  // would pass it: no bounce
      {kFinishIndex, 1, false},      // finished tokens never move
      {10, 0, false},   {10, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at) + " by " + std::to_string(c.die));
    Board b;
    b.places[0][2] = c.at;
    EXPECT_EQ(CanMove(b, Colour::Blue, 2, c.die), c.can);
    const MoveResult r = ApplyMove(b, Colour::Blue, 2, c.die);
    EXPECT_EQ(r.moved, c.can);
    EXPECT_EQ(b.at(Colour::Blue, 2), c.can ? (c.at == kHome ? 0 : c.at + c.die) : c.at);
  }
  Board b;
  EXPECT_FALSE(CanMove(b, Colour::Blue, 4, 6));
  EXPECT_FALSE(CanMove(b, Colour::Blue, -1, 6));
}

TEST(BoardMoves, MovableTokensAreListedInHomeSlotOrder) {
  Board b;
  b.places[2] = {kHome, 5, kFinishIndex - 2, kHome};
  EXPECT_EQ(MovableTokens(b, Colour::Green, 6), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(MovableTokens(b, Colour::Green, 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(MovableTokens(b, Colour::Green, 3), (std::vector<int>{1}));
  EXPECT_TRUE(MovableTokens(b, Colour::Red, 3).empty());
}

// Blue's path index that lands on Green's path index `g` (same ring square).
int BlueIndexOnGreens(int g) {
  for (int i = 0; i < kRingStretch; ++i)
    if (RingSquareOf(Colour::Blue, i) == RingSquareOf(Colour::Green, g)) return i;
  return -1;
}

TEST(BoardCaptures, LandingOnAnUnsafeSquareSendsEveryOtherColourHome) {
  // Green's path index 3 is an ordinary ring square; two Green tokens stand on it.
  const int g = 3;
  ASSERT_FALSE(IsSafeRingSquare(RingSquareOf(Colour::Green, g)));
  const int landing = BlueIndexOnGreens(g);
  ASSERT_GE(landing, 2);
  Board b;
  b.places[2] = {g, g, g + 1, kHome};
  b.places[0] = {landing - 2, landing, kHome, kHome};  // a Blue token already there stays
  const MoveResult r = ApplyMove(b, Colour::Blue, 0, 2);
  ASSERT_TRUE(r.moved);
  ASSERT_EQ(r.captured.size(), 2u);
  EXPECT_EQ(b.places[2], (std::array<int, 4>{kHome, kHome, g + 1, kHome}));
  EXPECT_EQ(b.places[0], (std::array<int, 4>{landing, landing, kHome, kHome}));
}

TEST(BoardCaptures, SafeSquaresAndColumnsShareOrSeparate) {
  // Green's star square (eight past its start) is safe: Blue landing there captures nothing.
  const int star = BlueIndexOnGreens(8);
  ASSERT_TRUE(IsSafeRingSquare(RingSquareOf(Colour::Blue, star)));
  Board b;
  b.places[2][0] = 8;
  b.places[0][0] = star - 3;
  EXPECT_TRUE(ApplyMove(b, Colour::Blue, 0, 3).captured.empty());
  EXPECT_EQ(b.at(Colour::Green, 0), 8);
  // Unlocking onto a starting square where an opponent stands: it is safe too.
  const int greenOnBlueStart = [] {
    for (int i = 0; i < kRingStretch; ++i)
      if (RingSquareOf(Colour::Green, i) == kStartIndex[0]) return i;
    return -1;
  }();
  Board s;
  s.places[2][1] = greenOnBlueStart;
  EXPECT_TRUE(ApplyMove(s, Colour::Blue, 3, 6).captured.empty());
  EXPECT_EQ(s.at(Colour::Blue, 3), 0);
  // Column squares are one colour's: the same index in two columns is no meeting.
  Board c;
  c.places[0][0] = kRingStretch + 1;
  c.places[2][0] = kRingStretch + 3;
  EXPECT_TRUE(ApplyMove(c, Colour::Blue, 0, 2).captured.empty());
  EXPECT_EQ(c.at(Colour::Green, 0), kRingStretch + 3);
}

TEST(BoardFinish, NeedsAllFourTokensOnTheFinishingSquare) {
  Board b;
  b.places[1] = {kFinishIndex, kFinishIndex, kFinishIndex, kFinishIndex - 2};
  EXPECT_FALSE(HasFinished(b, Colour::Red));
  ASSERT_TRUE(ApplyMove(b, Colour::Red, 3, 2).moved);
  EXPECT_TRUE(HasFinished(b, Colour::Red));
  EXPECT_FALSE(HasFinished(b, Colour::Blue));
}

TEST(ThrowDecisions, ThreeSixesExtraThrowsAndLoneMoves) {
  struct Case {
    int die, sixesBefore;
    size_t movable;
    ThrowResult result;
    int sixesAfter;
  };
  const Case cases[] = {
      {6, 2, 3, ThrowResult::ThreeSixes, 0},  // the third six passes whatever could move
      {6, 1, 0, ThrowResult::NoMoveThrowAgain, 2},
      {6, 0, 1, ThrowResult::PlayLone, 1},
      {6, 0, 2, ThrowResult::Choose, 1},
      {3, 2, 0, ThrowResult::NoMove, 0},
      {3, 2, 1, ThrowResult::PlayLone, 2},
      {1, 0, 4, ThrowResult::Choose, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.die) + " after " + std::to_string(c.sixesBefore) + " sixes");
    const ThrowDecision d = DecideThrow(c.die, c.sixesBefore, c.movable);
    EXPECT_EQ(d.result, c.result);
    EXPECT_EQ(d.sixes, c.sixesAfter);
  }
  EXPECT_TRUE(ThrowsAgain(6));
  EXPECT_FALSE(ThrowsAgain(5));
}

TEST(TurnOrder, FollowsTheTrackAmongThePlayingColours) {
  const std::vector<Colour> two{Colour::Blue, Colour::Green};
  EXPECT_EQ(NextColour(Colour::Blue, two), Colour::Green);
  EXPECT_EQ(NextColour(Colour::Green, two), Colour::Blue);
  const std::vector<Colour> four{Colour::Blue, Colour::Red, Colour::Green, Colour::Yellow};
  EXPECT_EQ(NextColour(Colour::Blue, four), Colour::Red);
  EXPECT_EQ(NextColour(Colour::Yellow, four), Colour::Blue);
  const std::vector<Colour> three{Colour::Blue, Colour::Green, Colour::Yellow};
  EXPECT_EQ(NextColour(Colour::Green, three), Colour::Yellow);
}

TEST(StateHash, TellsPositionsApartAndIgnoresNothing) {
  Board a;
  std::set<uint32_t> seen{StateHash(a)};
  // Every single token moved one square gives a new hash.
  for (int k = 0; k < kColours; ++k)
    for (int t = 0; t < kTokensPerColour; ++t) {
      Board b;
      b.places[k][t] = 0;
      EXPECT_TRUE(seen.insert(StateHash(b)).second) << k << "/" << t;
    }
  // Swapping two colours' places is another position.
  Board x, y;
  x.places[0][0] = 5;
  y.places[2][0] = 5;
  EXPECT_NE(StateHash(x), StateHash(y));
  Board z = x;
  EXPECT_EQ(StateHash(z), StateHash(x));
}

}  // namespace
}  // namespace khela::rules
