/*
 * Lends coins from a queue of inactive objects to tweens and takes them back when they land. A
 * coin is in the queue only while idle, so the queue's length limits how many can fly at once.
 */
#include "wallet/coins_manager.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/media/tween.h"

namespace khela {

void CoinsManager::PrepareCoins() {
  if (!animatedCoinTemplate) return;
  for (int i = 0; i < maxCoins; ++i) {
    GameObject& coin = animatedCoinTemplate(engine());
    coin.transform().SetParent(&transform(), false);
    coin.SetActive(false);
    coinsQueue.push_back(Ref<GameObject>(coin));
  }
}

void CoinsManager::Animate(Vec2 from, Vec2 to, int amount) {
  for (int i = 0; i < amount; ++i) {
    // Coins destroyed from outside leave the pool for good.
    while (!coinsQueue.empty() && !coinsQueue.front()) coinsQueue.pop_front();
    // With 20 idle coins and an amount of 25, the last five passes start nothing.
    if (coinsQueue.empty()) continue;
    Ref<GameObject> coin = coinsQueue.front();
    coinsQueue.pop_front();
    coin->SetActive(true);
    // Only x is scattered: from.x = 2 with spread 0.5 starts between 1.5 and 2.5.
    coin->transform().SetPosition({from.x + engine().random().Range(-spread, spread), from.y});
    double duration = engine().random().Range(minAnimDuration, maxAnimDuration);
    // A flight may outlast this component or its coin, so the completion callback checks both
    // references before using them.
    Ref<CoinsManager> self(this);
    MoveTween::Start(*coin, to, duration, easeType, [self, coin] {
      if (!coin) return;
      coin->SetActive(false);
      if (self) self->coinsQueue.push_back(coin);
    });
  }
}

}  // namespace khela
