// The token: its state table, exact moves, hops, captures and the walk home.
#include <gtest/gtest.h>

#include "board/board_turn.h"
#include "board/utils.h"
#include "mini_board.h"

namespace khela::test {
namespace {

using S = Token::TokenState;
using T = Token::TokenType;

// Drives a fresh Blue token into `state` by legal steps.
void Reach(MiniBoard& b, Token& t, S state) {
  // b.Unlock carries the token through to Idle, while a bare t.Unlock or MoveToken(3) leaves it
  // midway because no tick follows. A failed ASSERT here leaves only this helper, so the caller
  // checks the state again.
  switch (state) {
    case S::Locked: return;
    case S::Unlocking: t.Unlock(); return;
    case S::Idle: b.Unlock(t); return;
    case S::MovingForward: b.Unlock(t); ASSERT_TRUE(t.MoveToken(3)); return;
    case S::ReturningHome: b.Unlock(t); t.ReturnToHome(); return;
    case S::Finish: return;  // no operation reaches it
  }
}

// Tries 5 start states against 6 targets, 30 pairs, each on a fresh board so no pair inherits
// another's state. Seven are accepted; the other 23, a state to itself among them, must leave the
// state alone and raise nothing.
TEST(TokenStateTest, OnlyTheTableChangesAreAcceptedAndOnlyThoseRaise) {
  const S all[] = {S::Locked, S::Unlocking, S::Idle, S::MovingForward, S::ReturningHome, S::Finish};
  auto accepted = [](S from, S to) {
    return (from == S::Locked && to == S::Unlocking) || (from == S::Unlocking && to == S::Idle) ||
           (from == S::Idle && (to == S::MovingForward || to == S::ReturningHome)) ||
           (from == S::MovingForward && (to == S::Idle || to == S::Finish)) ||
           (from == S::ReturningHome && to == S::Locked);
  };
  for (S from : {S::Locked, S::Unlocking, S::Idle, S::MovingForward, S::ReturningHome}) {
    for (S to : all) {
      MiniBoard b;
      b.CreateTokens();
      Token& t = b.Blue(0);
      Reach(b, t, from);
      ASSERT_EQ(t.State(), from);
      std::vector<std::pair<S, S>> seen;
      // Added after Reach, so the changes made on the way to the start state are not counted.
      t.onStateChanged.Add([&](S a, S c) { seen.emplace_back(a, c); });
      t.SetState(to);
      if (accepted(from, to)) {
        EXPECT_EQ(t.State(), to) << TokenStateName(from) << "->" << TokenStateName(to);
        EXPECT_EQ(seen, (std::vector<std::pair<S, S>>{{from, to}}));
      } else {
        EXPECT_EQ(t.State(), from) << TokenStateName(from) << "->" << TokenStateName(to);
        EXPECT_TRUE(seen.empty()) << TokenStateName(from) << "->" << TokenStateName(to);
      }
    }
  }
}

TEST(TokenMoveTest, AMoveMustEndOnOrBeforeTheFinishingSquare) {
  // Path length 19 (indices 0..18): from index i a move of n is valid exactly when i + n <= 18.
  struct { int at, n; bool valid; } cases[] = {{0, 6, true}, {12, 6, true}, {13, 6, false}, {17, 1, true},
                                               {17, 2, false}, {18, 1, false}, {15, 3, true}, {16, 3, false}};
  // 13 + 6 = 19 overshoots index 18 and is refused, while 12 + 6 = 18 lands on it. IsValidMove and
  // MoveToken must agree in every case.
  for (auto c : cases) {
    MiniBoard b;
    b.CreateTokens();
    Token& t = b.Blue(0);
    b.Unlock(t);
    if (c.at > 0) b.Move(t, c.at);
    ASSERT_EQ(t.CurrentWaypointIndex(), c.at);
    EXPECT_EQ(t.IsValidMove(c.n), c.valid) << c.at << "+" << c.n;
    EXPECT_EQ(t.MoveToken(c.n), c.valid);
    if (!c.valid) {
      EXPECT_EQ(t.State(), S::Idle);  // refused: untouched
      EXPECT_EQ(t.CurrentSquare()->Tokens().size(), 1u);
      continue;
    }
    // MoveToken only starts the walk, so the index is read once the token rests. Even a move
    // ending on index 18 is expected back in Idle.
    b.RunUntil([&] { return t.State() == S::Idle; });
    EXPECT_EQ(t.CurrentWaypointIndex(), c.at + c.n);
  }
}

TEST(TokenMoveTest, AHopGrowsToThirtyPercentHalfwayAndLandsAtFullSize) {
  MiniBoard b;
  b.CreateTokens();
  Token& t = b.Blue(0);
  b.Unlock(t);
  // One square is 1 unit at 2 units/s; 5 ms physics steps land exactly on the halfway point.
  b.engine.SetFixedDeltaTime(0.005);
  ASSERT_TRUE(t.MoveToken(1));
  float peak = 0;
  // The hop lasts 0.5 s, 100 ticks of 5 ms with the peak at tick 50. The limit of 200 keeps a
  // token that never lands from hanging the test; the Idle check below then fails.
  for (int i = 0; i < 200 && t.State() == S::MovingForward; ++i) {
    b.engine.Tick(0.005);
    peak = std::max(peak, t.transform().localScale().x);
  }
  EXPECT_NEAR(peak, 1.3f, 0.01f);
  EXPECT_EQ(t.State(), S::Idle);
  EXPECT_EQ(t.transform().localScale(), Vec2(1, 1));
  EXPECT_EQ(t.transform().position(), b.ring[1]->transform().position());
}

TEST(TokenCaptureTest, LandingOnANormalSquareSendsEveryOpponentHome) {
  MiniBoard b;
  b.CreateTokens();
  // Green enters at ring 8; two Green tokens stand on ring 10 (Green index 2).
  for (int i : {0, 1}) {
    b.Unlock(b.Green(i));
    b.Move(b.Green(i), 2);
  }
  ASSERT_EQ(b.ring[10]->Tokens().size(), 2u);
  Token& blue = b.Blue(0);
  b.Unlock(blue);
  b.Move(blue, 9);
  ASSERT_EQ(blue.CurrentWaypointIndex(), 9);
  b.Move(blue, 1);  // Blue index 10 is ring 10
  // Equality with a one-element list shows both that Blue was added and that both Green tokens
  // were taken off the square.
  EXPECT_EQ(b.ring[10]->Tokens(), std::vector<Token*>{&blue});
  EXPECT_EQ(b.Green(0).State(), S::Locked);
  EXPECT_EQ(b.Green(1).State(), S::Locked);
  EXPECT_EQ(b.Green(0).transform().position(), b.homes->GreenHomeBase()[0]->position());
  EXPECT_EQ(b.Green(0).CurrentSquare(), nullptr);
}

TEST(TokenCaptureTest, OnASafeSquareEveryColourShares) {
  MiniBoard b;
  b.CreateTokens();
  Token& g = b.Green(0);
  b.Unlock(g);
  // Green starts at ring 8 and the ring has 16 squares: 8 + 12 = 20, which wraps to 4.
  b.Move(g, 12);  // Green index 12 is ring 4, a safe star
  ASSERT_EQ(g.CurrentSquare(), b.ring[4]);
  Token& blue = b.Blue(0);
  b.Unlock(blue);
  b.Move(blue, 4);
  EXPECT_EQ(b.ring[4]->Tokens(), (std::vector<Token*>{&g, &blue}));
  EXPECT_EQ(g.State(), S::Idle);
}

TEST(TokenCaptureTest, UnlockingOntoAnUnsafeStartCapturesAndAReUnlockRegistersAgain) {
  MiniBoard b;
  b.CreateTokens();
  b.ring[8]->isSafe = false;  // make Green's start an ordinary square
  Token& blue = b.Blue(0);
  b.Unlock(blue);
  b.Move(blue, 8);
  ASSERT_EQ(blue.CurrentSquare(), b.ring[8]);
  Token& g = b.Green(0);
  b.Unlock(g);
  b.RunUntil([&] { return blue.State() == S::Locked; });
  EXPECT_EQ(b.ring[8]->Tokens(), std::vector<Token*>{&g});
  // The captured token comes out again and is registered like the first time.
  b.Unlock(blue);
  // Exactly one entry: a registration left over from the first time out, or a second one, would
  // fail here.
  EXPECT_EQ(b.ring[0]->Tokens(), std::vector<Token*>{&blue});
  EXPECT_EQ(blue.CurrentWaypointIndex(), 0);
}

TEST(TokenCaptureTest, ACapturedTokenWalksBackOverEverySquareBeforeItIsLocked) {
  MiniBoard b;
  b.CreateTokens();
  Token& g = b.Green(0);
  b.Unlock(g);
  b.Move(g, 5);  // Green index 5 = ring 13
  Token& blue = b.Blue(0);
  b.Unlock(blue);
  b.Move(blue, 6);
  // 6 + 6 = 12 leaves Blue one square short of Green on 13; the check below confirms that nothing
  // was captured on the way.
  b.Move(blue, 6);
  ASSERT_EQ(g.State(), S::Idle);
  std::vector<Transform*> targets;
  std::vector<S> states;
  g.onStateChanged.Add([&](S, S s) { states.push_back(s); });
  // Started without b.Move, so the test ticks the engine itself and can watch the walk home from
  // its beginning.
  ASSERT_TRUE(blue.MoveToken(1));  // Blue index 13 = ring 13
  b.RunUntil([&] { return g.State() == S::ReturningHome; });
  Transform* last = nullptr;
  while (g.State() == S::ReturningHome) {
    Transform* now = g.Waypoints()->CurrentWaypoint();
    // A target stays the same over several ticks, so it is noted only when it changes. The tick
    // must be short enough that no square is reached and passed between two looks.
    if (now != last) targets.push_back(now);
    last = now;
    b.engine.Tick(0.02);
  }
  const auto& path = b.waypoints->GreenWaypoints();
  // Green stands on path index 5, so the first target is index 4; the home place comes after index
  // 0.
  std::vector<Transform*> expect{path[4], path[3], path[2], path[1], path[0], b.homes->GreenHomeBase()[0]};
  EXPECT_EQ(targets, expect);
  EXPECT_EQ(states, (std::vector<S>{S::ReturningHome, S::Locked}));
  EXPECT_EQ(g.transform().position(), b.homes->GreenHomeBase()[0]->position());
}

TEST(TokenTapTest, ATapCountsOnlyInSelectionModeWhileThisDeviceMayAct) {
  MiniBoard b;
  b.CreateTokens();
  Token& t = b.Blue(1);
  int selected = 0;
  t.onTokenSelected.Add([&](GameObject* go) { selected += go == &t.gameObject(); });
  Camera* cam = b.engine.mainCamera();
  // A little off the centre, so the tap has to hit the token's area and not its exact middle; the
  // other point lies 2.5 units away.
  const Vec2 at = cam->WorldToScreen(t.transform().position() + Vec2{0.15f, -0.1f});
  const Vec2 off = cam->WorldToScreen(t.transform().position() + Vec2{2.5f, 0});
  struct { bool selection, canTurn; Vec2 where; int expect; } cases[] = {
      {false, true, at, 0}, {true, false, at, 0}, {true, true, off, 0}, {true, true, at, 1}};
  for (auto c : cases) {
    selected = 0;
    t.SetSelectionMode(c.selection);
    b.engine.input().FeedPointerPress(c.where);
    b.engine.input().FeedPointerRelease(c.where);
    // The hub recomputes the flag each frame; hold it where the case wants it.
    b.hub->SetEnabled(false);
    b.engine.Get<BoardTurn>().canTurn = c.canTurn;
    b.engine.Tick(kFrame);
    EXPECT_EQ(selected, c.expect) << c.selection << c.canTurn;
  }
  b.hub->SetEnabled(true);
}

TEST(TokenTapTest, TheProbeIsDrawnAsDebugLinesRedOnAHitGreenOnAMiss) {
  MiniBoard b;
  b.CreateTokens();
  Token& t = b.Blue(0);
  t.SetSelectionMode(true);
  std::vector<Color> colours;
  b.engine.Get<Utils::DebugLines>().sink = [&](Vec2, Vec2, Color c) { colours.push_back(c); };
  b.hub->SetEnabled(false);
  b.engine.Get<BoardTurn>().canTurn = true;
  Camera* cam = b.engine.mainCamera();
  for (Vec2 world : {t.transform().position(), t.transform().position() + Vec2{0, 3}}) {
    colours.clear();
    b.engine.input().FeedPointerPress(cam->WorldToScreen(world));
    b.engine.Tick(kFrame);
    // The release gets its own tick, so the next press counts as a new one. The 12 lines are
    // counted over both ticks, which together must draw exactly one probe.
    b.engine.input().FeedPointerRelease(cam->WorldToScreen(world));
    b.engine.Tick(kFrame);
    // Two boxes of four edges and four joining lines, the boxes in the verdict's colour.
    ASSERT_EQ(colours.size(), 12u);
    const Color verdict = colours.front();
    // 2 boxes of 4 edges make 8; the 4 joining lines must have another colour. The verdict is read
    // from the first line, so a box edge has to be drawn first.
    EXPECT_EQ(std::count(colours.begin(), colours.end(), verdict), 8);
    if (world == t.transform().position()) {
      EXPECT_EQ(verdict, Color(1, 0, 0, 1));
      t.SetSelectionMode(true);  // chosen: switched off by the token manager; offer it again
    } else {
      EXPECT_EQ(verdict, Color(0, 1, 0, 1));
    }
  }
  // The sink refers to the local colours, which is destroyed before the board, so it is detached
  // first.
  b.engine.Get<Utils::DebugLines>().sink = nullptr;
  b.hub->SetEnabled(true);
}

}  // namespace
}  // namespace khela::test
