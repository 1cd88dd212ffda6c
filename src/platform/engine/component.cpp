/*
 * Forwards routines, timers and enable changes to the engine reached through the owning object,
 * passing the component along as their owner. The object pointer must be set before these calls.
 */
#include "platform/engine/component.h"

#include "platform/engine/engine.h"

namespace khela {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }
Engine& Component::engine() const { return object_->engine(); }

bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed_ && object_->activeInHierarchy(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Otherwise only the flag is stored, and no hook runs now.
  if (!created_ || destroyed_ || !object_->activeInHierarchy()) return;
  // The `live_` tests keep OnEnable and OnDisable paired.
  if (enabled && !live_) engine().Enable(*this);
  if (!enabled && live_) engine().Disable(*this);
}

Component::RoutineId Component::StartRoutine(Routine routine) { return engine().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(RoutineId id) { engine().StopRoutine(*this, id); }
void Component::StopAllRoutines() { engine().StopRoutines(*this); }

Component::ChildAwaiter Component::Run(Routine child) {
  // Taken before the move empties `child`. The flag is shared, so the awaiter can still read it
  // later, and a child already finished causes no wait.
  auto done = child.DoneFlag();
  engine().StartRoutine(*this, std::move(child));
  return {done};
}

void Component::Invoke(double delay, std::function<void()> fn) { engine().AddTimer(*this, delay, 0, false, std::move(fn)); }
void Component::InvokeRepeating(double delay, double period, std::function<void()> fn) {
  engine().AddTimer(*this, delay, period, true, std::move(fn));
}
void Component::CancelInvokes() { engine().CancelTimers(*this); }
bool Component::IsInvoking() const { return engine().HasTimers(*this); }

}  // namespace khela
