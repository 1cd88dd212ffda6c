#pragma once
// CoinsManager: a pool of coin objects that fly between two world points. The pool is
// filled once, when the component is created; a flight takes an idle coin from the
// head of the queue and puts it back at the tail when its tween completes. Coins beyond
// the idle pool are simply not shown.
#include <deque>
#include <functional>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/media/ease.h"

namespace khela {

class GameObject;

class CoinsManager : public Component {
 public:
  // Builds one coin object (scene data); the pool makes it a child of this object.
  std::function<GameObject&(Engine&)> animatedCoinTemplate;
  int maxCoins = 20;
  float minAnimDuration = 0.5f;
  float maxAnimDuration = 1.0f;
  Ease easeType = Ease::OutQuad;
  float spread = 0.5f;

  void PrepareCoins();
  void Animate(Vec2 from, Vec2 to, int amount);

  size_t idleCoins() const { return coinsQueue.size(); }

 protected:
  void OnCreate() override { PrepareCoins(); }

 private:
  std::deque<Ref<GameObject>> coinsQueue;
};

}  // namespace khela
