#pragma once
// Move tweens: an object glides to a world position over a duration with an ease, then
// a completion callback runs once.
//
//   MoveTween::Start(coin, target, 0.8, Ease::OutQuad, [&] { coin.SetActive(false); });
//
// The tween lives in a MoveTween component on the moved object and advances by engine
// time in its OnUpdate, from the frame after it was started; the last step lands exactly
// on the target. Starting a new move on an object that is still moving replaces the old
// move: the old one stops where it is and its callback never runs. Destroying the object
// (or cancelling) drops the move without calling back. An inactive object does not move.
#include <functional>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/media/ease.h"

namespace khela {

class GameObject;

class MoveTween : public Component {
 public:
  // Finds or adds the object's MoveTween and starts the move from where the object is now.
  static MoveTween& Start(GameObject& object, Vec2 worldTarget, double duration, Ease ease = Ease::Linear,
                          std::function<void()> onComplete = {});

  void MoveTo(Vec2 worldTarget, double duration, Ease ease = Ease::Linear, std::function<void()> onComplete = {});
  // Stops the move where it is; the callback does not run.
  void Cancel();

  bool isMoving() const { return moving_; }
  Vec2 from() const { return from_; }
  Vec2 target() const { return to_; }
  double elapsed() const { return elapsed_; }
  double duration() const { return duration_; }

 protected:
  void OnUpdate() override;

 private:
  bool moving_ = false;
  Vec2 from_, to_;
  double duration_ = 0, elapsed_ = 0;
  Ease ease_ = Ease::Linear;
  int64_t startFrame_ = -1;
  std::function<void()> onComplete_;
};

}  // namespace khela
