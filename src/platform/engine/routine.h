#pragma once
// Routines: resumable work written as C++20 coroutines.
//
//   Routine Blink() {
//     while (true) { co_await Seconds(0.5); Toggle(); }
//   }
//   StartRoutine(Blink());
//
// A routine runs at once up to its first co_await, then the engine resumes it in the
// routine phase of later frames (end-of-frame waits in the end-of-frame phase). It is
// owned by the component that started it and dies with it. Keep parameters by value.
#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace khela {

// What a suspended routine waits for. The scheduler turns relative values into
// absolute ones when the routine suspends.
struct RoutineWait {
  enum class Kind { None, Seconds, NextFrame, EndOfFrame, Until, Child };
  Kind kind = Kind::None;
  double seconds = 0;
  bool realtime = false;
  std::function<bool()> until;
  std::shared_ptr<bool> childDone;  // set true when a child routine finishes
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::shared_ptr<bool> done = std::make_shared<bool>(false);

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) { Reset(); h_ = std::exchange(o.h_, {}); }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  Handle Release() { return std::exchange(h_, {}); }
  // Becomes true when the routine finishes or is stopped.
  std::shared_ptr<bool> DoneFlag() const { return h_ ? h_.promise().done : nullptr; }
  bool Valid() const { return static_cast<bool>(h_); }

 private:
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

namespace routine_detail {
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace routine_detail

// Waits `s` seconds of scaled game time: resumes in the first frame whose time is at
// or after the time it started waiting plus `s` (never in the same frame).
inline routine_detail::WaitAwaiter Seconds(double s) {
  RoutineWait w;
  w.kind = RoutineWait::Kind::Seconds;
  w.seconds = s;
  return {std::move(w)};
}
// Like Seconds, but unaffected by the time scale.
inline routine_detail::WaitAwaiter RealSeconds(double s) {
  RoutineWait w;
  w.kind = RoutineWait::Kind::Seconds;
  w.seconds = s;
  w.realtime = true;
  return {std::move(w)};
}
inline routine_detail::WaitAwaiter NextFrame() {
  RoutineWait w;
  w.kind = RoutineWait::Kind::NextFrame;
  return {std::move(w)};
}
// Resumes late in the current frame, after every update and late update.
inline routine_detail::WaitAwaiter EndOfFrame() {
  RoutineWait w;
  w.kind = RoutineWait::Kind::EndOfFrame;
  return {std::move(w)};
}
// Checks `pred` once in each later frame; resumes in the first frame it is true.
inline routine_detail::WaitAwaiter Until(std::function<bool()> pred) {
  RoutineWait w;
  w.kind = RoutineWait::Kind::Until;
  w.until = std::move(pred);
  return {std::move(w)};
}
// Waits for anything with IsCompleted() (a service Task), polling once a frame.
template <typename TaskLike>
routine_detail::WaitAwaiter Done(TaskLike task) {
  return Until([task]() { return task.IsCompleted(); });
}

}  // namespace khela
