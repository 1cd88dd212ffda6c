#pragma once
// Animator: the parameters an object's animation reads (triggers, integers, bools,
// floats), the state it plays, and an optional state graph.
//
// Parameters: setting one that was never declared declares it with the type of the
// setter; setting a declared one with another type's setter logs a warning and changes
// nothing. Reading an unknown parameter gives 0 / false. A trigger stays set until a
// transition that tests it is taken (which consumes it) or ResetTrigger clears it.
//
// States: Play(name) enters a state at once. With no states declared any name may be
// played; once states are declared, an unknown name logs a warning and is ignored.
// Transitions are checked after all updates of each frame (OnLateUpdate), one taken a
// frame at most: first those leaving the current state, then the any-state ones, each
// group in the order added. A transition is taken when all its conditions hold and, if it
// has an exit time, the current state has run at least that long.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace khela {

class Animator : public Component {
 public:
  enum class ParamType { Trigger, Int, Bool, Float };

  struct Condition {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    std::string parameter;
    Mode mode = Mode::If;  // If / IfNot: a trigger is set, a bool true / false
    float threshold = 0;   // Greater / Less / Equals / NotEqual: int or float parameter
  };

  struct Transition {
    std::string from;  // empty: from any state
    std::string to;
    std::vector<Condition> conditions;
    std::optional<double> exitTime;  // seconds in the current state
    // A from-any transition into the state that is already current is taken only when it
    // tests a trigger (a fresh trigger restarts the state) or when this is set; on bools,
    // integers and floats alone it would otherwise restart the state every frame.
    bool toSelf = false;
  };

  // --- parameters ---
  void AddParameter(std::string name, ParamType type);
  bool HasParameter(std::string_view name) const;
  std::optional<ParamType> TypeOf(std::string_view name) const;

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;

  // Every SetTrigger call, in order (consumed or not): what the player would have seen fire.
  const std::vector<std::string>& triggerHistory() const { return triggerHistory_; }

  // --- states ---
  void AddState(std::string name);
  // The state entered when the animator starts, unless something was played before.
  void SetDefaultState(std::string name);
  void AddTransition(Transition t);
  bool HasState(std::string_view name) const;

  void Play(std::string_view state);
  const std::string& currentState() const { return current_; }  // empty before any state
  double stateTime() const { return stateTime_; }                 // seconds in the current state
  // Every state entered, in order, by Play or by a transition.
  const std::vector<std::string>& stateHistory() const { return stateHistory_; }
  Event<const std::string&> stateEntered;

 protected:
  void OnStart() override;
  void OnLateUpdate() override;

 private:
  struct Param {
    ParamType type;
    float value = 0;  // trigger and bool: 0 or 1; float: the value
    int intValue = 0;  // int: the value
  };
  Param* Prepare(std::string_view name, ParamType type);  // null when mistyped
  const Param* Find(std::string_view name, ParamType type) const;
  bool Holds(const Condition& c) const;
  bool TestsTrigger(const Transition& t) const;
  bool TryTake(const Transition& t);
  void Enter(const std::string& state);

  std::unordered_map<std::string, Param> params_;
  std::vector<std::string> triggerHistory_;
  std::vector<std::string> states_;
  std::string defaultState_;
  std::vector<Transition> transitions_;
  std::string current_;
  double stateTime_ = 0;
  int64_t enteredFrame_ = -1;
  std::vector<std::string> stateHistory_;
};

}  // namespace khela
