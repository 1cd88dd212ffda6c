/*
 * Checks MoveTween, the component that carries a game object to a target over a set time and then
 * calls back. Tests start a move, step the engine a counted number of frames, then read the
 * transform and the callback counters. The counts rest on sixty frames a second, so a 0.5 second
 * move ends on frame 30.
 */
#include "platform/media/tween.h"

#include <gtest/gtest.h>

#include "media_fixture.h"

namespace khela {
namespace {

using test::Frames;

class TweenTest : public ::testing::Test {
 protected:
  GameObject& Coin(Vec2 at = {}) {
    GameObject& o = engine.CreateObject("Coin");
    o.transform().SetPosition(at);
    return o;
  }
  Engine engine;
};

TEST_F(TweenTest, ArrivesExactlyAtTheEndAndCallsBackOnce) {
  GameObject& coin = Coin({1, 2});
  int done = 0;
  MoveTween::Start(coin, {4, -4}, 0.5, Ease::Linear, [&] { ++done; });
  Frames(engine, 15);  // a quarter second: half way
  EXPECT_NEAR(coin.transform().position().x, 2.5f, 1e-4);
  EXPECT_NEAR(coin.transform().position().y, -1.0f, 1e-4);
  Frames(engine, 14);
  // 29 of the 30 frames have run, so the move must still be unfinished.
  EXPECT_EQ(done, 0);
  EXPECT_NE(coin.transform().position(), (Vec2{4, -4}));
  Frames(engine, 1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(coin.transform().position(), (Vec2{4, -4}));  // exactly, not nearly
  Frames(engine, 30);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(coin.GetComponent<MoveTween>()->isMoving());
}

TEST_F(TweenTest, EaseShapesThePath) {
  GameObject& coin = Coin();
  MoveTween::Start(coin, {8, 0}, 1.0, Ease::InQuad);
  Frames(engine, 30);
  EXPECT_NEAR(coin.transform().position().x, 2.0f, 1e-3);  // (1/2)^2 of the way
  Frames(engine, 30);
  EXPECT_EQ(coin.transform().position(), (Vec2{8, 0}));
}

TEST_F(TweenTest, NewMoveReplacesTheOldOneFromWhereItIs) {
  GameObject& coin = Coin();
  int first = 0, second = 0;
  MoveTween::Start(coin, {10, 0}, 1.0, Ease::Linear, [&] { ++first; });
  Frames(engine, 30);
  Vec2 midway = coin.transform().position();
  MoveTween& t = MoveTween::Start(coin, {0, 5}, 0.5, Ease::Linear, [&] { ++second; });
  // Half of the first move leaves the coin near {5, 0}; the new one has to start there, not back
  // at the origin.
  EXPECT_EQ(t.from(), midway);
  EXPECT_EQ(coin.GetComponents<MoveTween>().size(), 1u);
  // 120 frames outlast both moves, so a first move still alive would have called back by now.
  Frames(engine, 120);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(coin.transform().position(), (Vec2{0, 5}));
}

TEST_F(TweenTest, DestroyedOrCancelledMoveNeverCallsBack) {
  GameObject& a = Coin();
  GameObject& b = Coin();
  int calls = 0;
  MoveTween::Start(a, {3, 3}, 0.5, Ease::OutBack, [&] { ++calls; });
  MoveTween& tb = MoveTween::Start(b, {3, 3}, 0.5, Ease::OutBack, [&] { ++calls; });
  Frames(engine, 5);
  engine.Destroy(a);
  tb.Cancel();
  Vec2 stopped = b.transform().position();
  Frames(engine, 60);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(b.transform().position(), stopped);
}

TEST_F(TweenTest, CallbackMayChainTheNextMove) {
  GameObject& coin = Coin();
  std::vector<int> order;
  MoveTween::Start(coin, {1, 0}, 0.25, Ease::Linear, [&] {
    order.push_back(1);
    // This starts a move on the same object from inside the finished one's callback, so ending the
    // old move must not wipe out the new one.
    MoveTween::Start(coin, {1, 1}, 0.25, Ease::Linear, [&] { order.push_back(2); });
  });
  Frames(engine, 15);
  EXPECT_EQ(order, (std::vector<int>{1}));
  EXPECT_EQ(coin.transform().position(), (Vec2{1, 0}));
  Frames(engine, 15);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(coin.transform().position(), (Vec2{1, 1}));
}

TEST_F(TweenTest, ZeroDurationLandsOnTheNextFrame) {
  GameObject& coin = Coin();
  int done = 0;
  MoveTween::Start(coin, {2, 2}, 0, Ease::Linear, [&] { ++done; });
  // Start itself moves nothing, even with no time to spend; arrival and callback both wait for a
  // frame.
  EXPECT_EQ(coin.transform().position(), (Vec2{0, 0}));
  Frames(engine, 1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(coin.transform().position(), (Vec2{2, 2}));
}

}  // namespace
}  // namespace khela
