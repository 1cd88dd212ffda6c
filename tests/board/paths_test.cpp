// Paths, home slots, path progress and the arrangement of tokens on a square.
#include <gtest/gtest.h>

#include <cmath>

#include "mini_board.h"

namespace khela::test {
namespace {

using T = Token::TokenType;

std::vector<std::string> Names(const WaypointManager::Path& p) {
  std::vector<std::string> out;
  for (Transform* t : p) out.push_back(t->gameObject().name());
  return out;
}

TEST(WaypointManagerTest, PathsRunFromStartToGatewayThenThePrivateColumn) {
  MiniBoard b;
  std::vector<std::string> blue, green;
  for (int i = 0; i < 16; ++i) blue.push_back("Ring" + std::to_string(i));
  for (int j = 0; j < 3; ++j) blue.push_back("PrivateBlueWaypoints" + std::to_string(j));
  // Green enters at 8, wraps from the ring's last child to its first, stops at its gateway 6.
  for (int i : {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6}) green.push_back("Ring" + std::to_string(i));
  for (int j = 0; j < 3; ++j) green.push_back("PrivateGreenWaypoints" + std::to_string(j));
  EXPECT_EQ(Names(b.waypoints->BlueWaypoints()), blue);
  EXPECT_EQ(Names(b.waypoints->GreenWaypoints()), green);
  EXPECT_TRUE(b.waypoints->GreenWaypoints().back()->gameObject().CompareTag("FinishPoint"));
  // No squares tagged for Red or Yellow: their paths stay empty (and the walk ends).
  EXPECT_TRUE(b.waypoints->RedWaypoints().empty());
}

TEST(WaypointManagerTest, MissingGatewayOrColumnIsBounded) {
  MiniBoard b;
  Transform* ring = b.engine.Find("Waypoints/PublicWaypoints") ? &b.engine.Find("Waypoints/PublicWaypoints")->transform() : nullptr;
  ASSERT_NE(ring, nullptr);
  WaypointManager::Path noGateway, noColumn;
  // No square carries "NoGateway": the walk stops after twice round the ring.
  b.waypoints->SetWaypointsFor(*ring, noGateway, "GreenStartingPoint", "NoGateway", "PrivateGreenWaypoints");
  EXPECT_EQ(noGateway.size(), 2u * 16 - 8 + 3);
  // No such column: the path ends at the gateway.
  b.waypoints->SetWaypointsFor(*ring, noColumn, "GreenStartingPoint", "GreenGateway", "PrivateNoneWaypoints");
  ASSERT_EQ(noColumn.size(), 15u);
  EXPECT_EQ(noColumn.back()->gameObject().name(), "Ring6");
}

TEST(HomeBaseManagerTest, SlotsAreCopiedInOrderAndAMissingBaseLeavesThemEmpty) {
  MiniBoard b;
  const auto& blue = b.homes->BlueHomeBase();
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(blue[i], nullptr);
    EXPECT_EQ(blue[i]->gameObject().name(), "Slot" + std::to_string(i));
  }
  for (Transform* t : b.homes->RedHomeBase()) EXPECT_EQ(t, nullptr);
}

TEST(TokenWaypointsTest, ProgressNeverPassesTheDestinationAndStepsBackToTheHomeSlot) {
  MiniBoard b;
  const auto& path = b.waypoints->BlueWaypoints();
  Transform* home = b.homes->BlueHomeBase()[0];
  TokenWaypoints w(path, home);
  EXPECT_EQ(w.CurrentWaypoint(), path[0]);  // aimed at the start while still at home
  EXPECT_EQ(w.LastWaypoint(), home);
  EXPECT_FLOAT_EQ(w.DistFromPrevWaypoint(), Vec2::Distance(home->position(), path[0]->position()));
  struct { int set, stored; } clamps[] = {{-3, 0}, {0, 0}, {5, 5}, {18, 18}, {19, 18}, {1000, 18}};
  for (auto c : clamps) {
    w.SetDestWaypointIndex(c.set);
    EXPECT_EQ(w.DestWaypointIndex(), c.stored) << c.set;
  }
  w.SetDestWaypointIndex(2);
  for (int i = 0; i < 5; ++i) w.GoToNextWaypoint();
  EXPECT_EQ(w.CurrentWaypointIndex(), 2);
  EXPECT_TRUE(w.IsArrive());
  EXPECT_EQ(w.CurrentWaypoint(), path[2]);
  w.GoToPreviousWaypoint();
  w.GoToPreviousWaypoint();
  EXPECT_EQ(w.CurrentWaypointIndex(), 0);
  w.GoToPreviousWaypoint();
  EXPECT_EQ(w.CurrentWaypointIndex(), 0);
  EXPECT_EQ(w.CurrentWaypoint(), home);
  EXPECT_EQ(w.LastWaypoint(), path[0]);
}

// Positions relative to the square's centre, along the diagonal, as tokens arrive one by
// one. Every third token of the spread keeps the place the previous arrangement gave it.
TEST(SquareTest, TokensAreScaledAndSpreadAlongTheDiagonal) {
  struct Row {
    int n;
    float scale;
    std::vector<float> offsets;  // per token in arrival order
  };
  const Row rows[] = {
      {1, 1.0f, {0}},
      {2, 0.6667f, {0.1333f, -0.1333f}},
      {3, 0.5f, {0, 0.1f, -0.1f}},
      {4, 0.3333f, {0.0667f, -0.0667f, -0.1f, 0.1333f}},      // third kept from n = 3
      {5, 0.1667f, {0, 0.0333f, -0.0333f, 0.1333f, 0.0667f}},  // fourth kept from n = 4
  };
  for (const Row& r : rows) {
    MiniBoard b;
    Square& sq = *b.ring[5];
    const Vec2 p = sq.transform().position();
    std::vector<Token*> ts;
    for (int i = 0; i < r.n; ++i) {
      ts.push_back(&b.engine.CreateObject("T" + std::to_string(i)).AddComponent<Token>());
      sq.AddToken(*ts.back());
    }
    ASSERT_EQ(sq.Tokens().size(), static_cast<size_t>(r.n));
    for (int i = 0; i < r.n; ++i) {
      const Transform& t = ts[i]->transform();
      EXPECT_NEAR(t.localScale().x, r.scale, 1e-3) << "n=" << r.n << " token " << i;
      const Vec2 expect = p + Vec2{r.offsets[i], r.offsets[i]};
      EXPECT_NEAR(t.position().x, expect.x, 1e-3) << "n=" << r.n << " token " << i;
      EXPECT_NEAR(t.position().y, expect.y, 1e-3) << "n=" << r.n << " token " << i;
    }
  }
}

// Six or more on one square: each keeps a size well above zero, stands inside the
// square, and no two share a place (every one can be seen and tapped).
TEST(SquareTest, ACrowdedSquareKeepsEveryTokenVisibleInsideItAndApart) {
  struct Row {
    int n;
    float scale;
  };
  const Row rows[] = {{6, 0.33f}, {7, 0.33f}, {8, 0.33f}, {9, 0.33f}, {10, 0.2475f}, {16, 0.2475f}};
  for (const Row& r : rows) {
    MiniBoard b;
    Square& sq = *b.ring[8];
    const Vec2 p = sq.transform().position();
    std::vector<Token*> ts;
    for (int i = 0; i < r.n; ++i) {
      ts.push_back(&b.engine.CreateObject("T" + std::to_string(i)).AddComponent<Token>());
      ts.back()->type = i % 2 ? T::Green : T::Blue;
      sq.AddToken(*ts.back());
    }
    for (int i = 0; i < r.n; ++i) {
      const Transform& t = ts[i]->transform();
      EXPECT_NEAR(t.localScale().x, r.scale, 1e-3) << "n=" << r.n << " token " << i;
      EXPECT_EQ(t.localScale().x, t.localScale().y);
      const Vec2 off = t.position() - p;
      // A token is 0.86 units across at scale 1: its whole disc stays on the square.
      const float half = 0.43f * t.localScale().x;
      EXPECT_LE(std::fabs(off.x) + half, 0.5f) << "n=" << r.n << " token " << i;
      EXPECT_LE(std::fabs(off.y) + half, 0.5f) << "n=" << r.n << " token " << i;
      for (int j = 0; j < i; ++j)
        EXPECT_GE(Vec2::Distance(t.position(), ts[j]->transform().position()), 2 * half)
            << "n=" << r.n << " tokens " << j << " and " << i << " overlap";
    }
    // Back below six: the diagonal rule again.
    sq.RemoveToken(*ts.back());
    if (r.n == 6) {
      EXPECT_NEAR(ts[0]->transform().localScale().x, 0.1667f, 1e-3);
      EXPECT_EQ(ts[0]->transform().position(), p);
      EXPECT_EQ(ts.back()->transform().localScale(), Vec2(1, 1));
    }
  }
}

TEST(SquareTest, RemovingOneOfTwoRecentresTheOtherAndResetsTheRemoved) {
  MiniBoard b;
  Square& sq = *b.ring[3];
  Token& a = b.engine.CreateObject("A").AddComponent<Token>();
  Token& c = b.engine.CreateObject("C").AddComponent<Token>();
  c.type = T::Green;
  sq.AddToken(a);
  sq.AddToken(c);  // two colours share one list
  EXPECT_EQ(sq.Tokens(), (std::vector<Token*>{&a, &c}));
  sq.RemoveToken(a);
  EXPECT_EQ(sq.Tokens(), std::vector<Token*>{&c});
  EXPECT_EQ(c.transform().position(), sq.transform().position());
  EXPECT_EQ(c.transform().localScale(), Vec2(1, 1));
  EXPECT_EQ(a.transform().localScale(), Vec2(1, 1));
}

}  // namespace
}  // namespace khela::test
