/*
 * Holds an object's typed animation parameters and moves it through named states. Setters go
 * through Prepare, which declares or type-checks a parameter, and getters through Find, which
 * changes nothing. Play, the default state and taken transitions all meet in Enter, the one place
 * that changes the current state. Each late update advances the state's clock and then offers the
 * transitions to TryTake until one is taken.
 */
#include "platform/media/animator.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/log/log.h"

namespace khela {
namespace {
const char* TypeName(Animator::ParamType t) {
  switch (t) {
    case Animator::ParamType::Trigger: return "trigger";
    case Animator::ParamType::Int: return "integer";
    case Animator::ParamType::Bool: return "bool";
    case Animator::ParamType::Float: return "float";
  }
  return "?";
}
}  // namespace

// ---------------------------------------------------------------- parameters

void Animator::AddParameter(std::string name, ParamType type) { params_.try_emplace(std::move(name), Param{type}); }

bool Animator::HasParameter(std::string_view name) const { return params_.count(std::string(name)) != 0; }

std::optional<Animator::ParamType> Animator::TypeOf(std::string_view name) const {
  auto it = params_.find(std::string(name));
  if (it == params_.end()) return std::nullopt;
  return it->second.type;
}

// A new parameter starts at zero; an existing one keeps its value, because try_emplace does not
// overwrite. Callers must check for null, which means the name belongs to another type.
Animator::Param* Animator::Prepare(std::string_view name, ParamType type) {
  auto [it, added] = params_.try_emplace(std::string(name), Param{type});
  if (!added && it->second.type != type) {
    Log::Warning("Animator on '" + gameObject().name() + "': parameter '" + std::string(name) + "' is a " +
                 TypeName(it->second.type) + ", not a " + TypeName(type));
    return nullptr;
  }
  return &it->second;
}

// A wrong type looks the same as a missing name here, with no warning, so getters fall back to 0
// or false.
const Animator::Param* Animator::Find(std::string_view name, ParamType type) const {
  auto it = params_.find(std::string(name));
  return it != params_.end() && it->second.type == type ? &it->second : nullptr;
}

void Animator::SetTrigger(std::string_view name) {
  if (Param* p = Prepare(name, ParamType::Trigger)) {
    p->value = 1;
    // Only accepted calls are recorded. Setting a trigger twice before it is consumed adds two
    // entries, but the trigger is still just set once.
    triggerHistory_.emplace_back(name);
  }
}

void Animator::ResetTrigger(std::string_view name) {
  if (Param* p = Prepare(name, ParamType::Trigger)) p->value = 0;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  const Param* p = Find(name, ParamType::Trigger);
  return p && p->value != 0;
}

void Animator::SetInteger(std::string_view name, int value) {
  if (Param* p = Prepare(name, ParamType::Int)) {
    // Kept apart from the float value because a float cannot hold every int: 16777217 would round
    // to 16777216.
    p->intValue = value;
  }
}

int Animator::GetInteger(std::string_view name) const {
  const Param* p = Find(name, ParamType::Int);
  return p ? p->intValue : 0;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (Param* p = Prepare(name, ParamType::Bool)) p->value = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::string_view name) const {
  const Param* p = Find(name, ParamType::Bool);
  return p && p->value != 0;
}

void Animator::SetFloat(std::string_view name, float value) {
  if (Param* p = Prepare(name, ParamType::Float)) p->value = value;
}

float Animator::GetFloat(std::string_view name) const {
  const Param* p = Find(name, ParamType::Float);
  return p ? p->value : 0.0f;
}

// ---------------------------------------------------------------- states

void Animator::AddState(std::string name) {
  if (!HasState(name)) states_.push_back(std::move(name));
}

void Animator::SetDefaultState(std::string name) {
  // Passes a copy, so `name` is still whole for the move below.
  AddState(name);
  defaultState_ = std::move(name);
}

// Declares both ends as states, which also makes Play strict: after adding "idle" to "run",
// Play("walk") is refused unless "walk" is declared too.
void Animator::AddTransition(Transition t) {
  if (!t.from.empty()) AddState(t.from);
  AddState(t.to);
  transitions_.push_back(std::move(t));
}

bool Animator::HasState(std::string_view name) const {
  return std::find(states_.begin(), states_.end(), name) != states_.end();
}

// Ignores conditions and exit times. Playing the current state again restarts its clock and raises
// stateEntered once more.
void Animator::Play(std::string_view state) {
  if (!states_.empty() && !HasState(state)) {
    Log::Warning("Animator on '" + gameObject().name() + "': no state named '" + std::string(state) + "'");
    return;
  }
  Enter(std::string(state));
}

// The clock, frame and history are updated before the event, so listeners see the new state
// complete.
void Animator::Enter(const std::string& state) {
  current_ = state;
  stateTime_ = 0;
  enteredFrame_ = engine().time().frameCount;
  stateHistory_.push_back(state);
  stateEntered.Raise(current_);
}

void Animator::OnStart() {
  if (current_.empty() && !defaultState_.empty()) Enter(defaultState_);
}

// A condition on an undeclared parameter fails in every mode, even IfNot and NotEqual. IfNot works
// on bools only, so an unset trigger does not satisfy it.
bool Animator::Holds(const Condition& c) const {
  auto it = params_.find(c.parameter);
  if (it == params_.end()) return false;
  const Param& p = it->second;
  // Integers compare exactly; floats as floats.
  double v = p.type == ParamType::Int ? static_cast<double>(p.intValue) : static_cast<double>(p.value);
  double th = c.threshold;
  switch (c.mode) {
    case Condition::Mode::If: return (p.type == ParamType::Trigger || p.type == ParamType::Bool) && p.value != 0;
    case Condition::Mode::IfNot: return p.type == ParamType::Bool && p.value == 0;
    case Condition::Mode::Greater: return v > th;
    case Condition::Mode::Less: return v < th;
    case Condition::Mode::Equals: return v == th;
    case Condition::Mode::NotEqual: return v != th;
  }
  return false;
}

bool Animator::TestsTrigger(const Transition& t) const {
  return std::any_of(t.conditions.begin(), t.conditions.end(), [this](const Condition& c) {
    auto it = params_.find(c.parameter);
    return it != params_.end() && it->second.type == ParamType::Trigger;
  });
}

bool Animator::TryTake(const Transition& t) {
  // Without this, an any-state transition whose bool stays true would re-enter its own state frame
  // after frame.
  if (t.from.empty() && !t.toSelf && t.to == current_ && !TestsTrigger(t)) return false;
  // The tolerance lets a sum of frame times that lands just under the exit time still count as
  // reaching it.
  if (t.exitTime && stateTime_ + kTimeEpsilon < *t.exitTime) return false;
  for (const Condition& c : t.conditions)
    if (!Holds(c)) return false;
  // Triggers are consumed only after all conditions have passed, so a refused transition leaves
  // them set. Clearing them before Enter means a trigger set again by a listener survives for a
  // later check. The lookups cannot miss, as Holds has found each parameter.
  for (const Condition& c : t.conditions) {
    auto it = params_.find(c.parameter);
    if (it->second.type == ParamType::Trigger) it->second.value = 0;
  }
  Enter(t.to);
  return true;
}

// The clock moves before the checks. A state entered in frame 10 with frames of 0.5 seconds reads
// 0 in that frame, 0.5 in frame 11 and 1.0 in frame 12, when an exit time of 1 is met.
void Animator::OnLateUpdate() {
  // Covers a default state that was set only after the animator had started.
  if (current_.empty() && !defaultState_.empty()) Enter(defaultState_);
  // A state entered during this frame has run no time yet.
  if (enteredFrame_ != engine().time().frameCount) stateTime_ += engine().time().deltaTime;
  // By index: a stateEntered listener may add transitions. Taking one ends the frame's check.
  for (size_t i = 0; i < transitions_.size(); ++i)
    if (!transitions_[i].from.empty() && transitions_[i].from == current_ && TryTake(transitions_[i])) return;
  // Reached only when no transition leaving the current state was taken; the first one that passes
  // wins, so the order of adding sets the priority.
  for (size_t i = 0; i < transitions_.size(); ++i)
    if (transitions_[i].from.empty() && TryTake(transitions_[i])) return;
}

}  // namespace khela
