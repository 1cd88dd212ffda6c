#include "platform/media/tween.h"

#include "platform/engine/engine.h"

namespace khela {

MoveTween& MoveTween::Start(GameObject& object, Vec2 worldTarget, double duration, Ease ease,
                            std::function<void()> onComplete) {
  MoveTween* t = object.GetComponent<MoveTween>();
  if (!t) t = &object.AddComponent<MoveTween>();
  t->MoveTo(worldTarget, duration, ease, std::move(onComplete));
  return *t;
}

void MoveTween::MoveTo(Vec2 worldTarget, double duration, Ease ease, std::function<void()> onComplete) {
  moving_ = true;
  from_ = transform().position();
  to_ = worldTarget;
  duration_ = duration > 0 ? duration : 0;
  elapsed_ = 0;
  ease_ = ease;
  startFrame_ = engine().time().frameCount;
  onComplete_ = std::move(onComplete);
}

void MoveTween::Cancel() {
  moving_ = false;
  onComplete_ = nullptr;
}

void MoveTween::OnUpdate() {
  // A move started during this frame begins with the next one, whatever the update order.
  if (!moving_ || engine().time().frameCount == startFrame_) return;
  elapsed_ += engine().time().deltaTime;
  if (elapsed_ + kTimeEpsilon < duration_) {
    float t = static_cast<float>(elapsed_ / duration_);
    transform().SetPosition(Vec2::Lerp(from_, to_, ApplyEase(ease_, t)));
    return;
  }
  transform().SetPosition(to_);
  moving_ = false;
  // The callback may start the next move on this object: hand it over first.
  auto done = std::move(onComplete_);
  onComplete_ = nullptr;
  if (done) done();
}

}  // namespace khela
