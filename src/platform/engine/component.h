#pragma once
// Component: a behaviour on a game object. The engine calls the hooks at fixed moments:
//   OnCreate   once, when the object is created (or first becomes active)
//   OnEnable   each time the component becomes enabled and active
//   OnStart    once, before its first OnUpdate
//   OnFixedUpdate / OnUpdate / OnLateUpdate   every physics step / frame / after all updates
//   OnDisable  each time it stops being enabled and active
//   OnDestroy  once, when it or its object is destroyed
// Routines and timers belong to the component that started them: they stop when it is
// destroyed or its object is deactivated, and never run again.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace khela {

class Engine;
class GameObject;
class Transform;

class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // --- routines ---
  using RoutineId = int;
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();
  // Awaitable from inside a routine: starts `child` and waits until it has finished.
  struct ChildAwaiter;
  ChildAwaiter Run(Routine child);

  // --- timers ---
  void Invoke(double delay, std::function<void()> fn);
  void InvokeRepeating(double delay, double period, std::function<void()> fn);
  void CancelInvokes();
  bool IsInvoking() const;

 protected:
  Component() = default;

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnFixedUpdate() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class Engine;
  friend class GameObject;

  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable has run without a matching OnDisable
  bool destroyed_ = false;
};

struct Component::ChildAwaiter {
  std::shared_ptr<bool> done;
  bool await_ready() const noexcept { return !done || *done; }
  void await_suspend(Routine::Handle h) {
    h.promise().wait.kind = RoutineWait::Kind::Child;
    h.promise().wait.childDone = done;
  }
  void await_resume() const noexcept {}
};

}  // namespace khela
