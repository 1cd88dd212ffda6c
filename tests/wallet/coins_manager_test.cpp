/*
 * Checks the pool of coin objects behind the flying-coin animation: it is filled once, lends coins
 * to flights and gets them back at the target. Tests count coins through the manager's child
 * objects and its idle count, and move time by ticking the engine.
 */
#include "wallet/coins_manager.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"

namespace khela {
namespace {

struct CoinsManagerTest : ::testing::Test {
  Engine engine;
  CoinsManager* manager = nullptr;
  int built = 0;
  void Make(int pool) {
    GameObject& object = engine.CreateObject("CoinsManager");
    // Scene data is set before the pool fills: add it inactive, fill, then activate.
    object.SetActive(false);
    manager = &object.AddComponent<CoinsManager>();
    manager->maxCoins = pool;
    manager->minAnimDuration = 0.5f;
    manager->maxAnimDuration = 1.0f;
    manager->spread = 0.25f;
    // The factory creates each coin without a parent; the tests find them under the manager, so
    // filling the pool must also attach them.
    manager->animatedCoinTemplate = [this](Engine& e) -> GameObject& {
      ++built;
      return e.CreateObject("Coin");
    };
    object.SetActive(true);
  }
  std::vector<GameObject*> ActiveCoins() const {
    std::vector<GameObject*> out;
    for (Transform* t : manager->transform().children())
      if (t->gameObject().activeSelf()) out.push_back(&t->gameObject());
    return out;
  }
};

TEST_F(CoinsManagerTest, PoolFilledOnceWithInactiveChildren) {
  Make(20);
  EXPECT_EQ(built, 20);
  EXPECT_EQ(manager->transform().children().size(), 20u);
  EXPECT_TRUE(ActiveCoins().empty());
  EXPECT_EQ(manager->idleCoins(), 20u);
}

TEST_F(CoinsManagerTest, FlightsBeyondPoolAreSkippedAndCoinsReturnAtTheTarget) {
  Make(20);
  manager->Animate({0, 0}, {3, 4}, 50);
  auto flying = ActiveCoins();
  EXPECT_EQ(flying.size(), 20u);
  EXPECT_EQ(manager->idleCoins(), 0u);
  for (GameObject* coin : flying) {
    // No tick has run since Animate, so these are the starting positions: x scattered by at most
    // the spread, y exactly at the source.
    EXPECT_LE(std::abs(coin->transform().position().x), 0.25f);
    EXPECT_EQ(coin->transform().position().y, 0.0f);
  }
  manager->Animate({0, 0}, {3, 4}, 5);  // nothing left to fly
  EXPECT_EQ(ActiveCoins().size(), 20u);

  engine.Tick(0.4);
  EXPECT_EQ(manager->idleCoins(), 0u);  // no flight is shorter than 0.5 s
  // Ten more ticks bring the total to 1.4 s, past the longest flight of 1.0 s, so every coin must
  // have landed.
  for (int i = 0; i < 10; ++i) engine.Tick(0.1);
  EXPECT_EQ(manager->idleCoins(), 20u);
  EXPECT_TRUE(ActiveCoins().empty());
  for (Transform* t : manager->transform().children()) {
    EXPECT_FLOAT_EQ(t->position().x, 3);
    EXPECT_FLOAT_EQ(t->position().y, 4);
  }
  // All 20 coins are idle again, so it is the zero or negative count, not an empty pool, that
  // keeps coins from flying.
  manager->Animate({0, 0}, {1, 1}, 0);
  manager->Animate({0, 0}, {1, 1}, -3);
  EXPECT_TRUE(ActiveCoins().empty());
}

}  // namespace
}  // namespace khela
