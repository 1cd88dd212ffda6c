#pragma once
// Task<T>: the result of a hosted-service call. It is pending, then either
// faulted (an Error with the service's numeric code and message) or completed
// with a value. Completion is set on the main thread (by the dispatcher), so game
// code polls it once per frame (`co_await Done(task)`) or reads it after.
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/engine/error.h"

namespace khela {

struct Unit {};

template <typename T = Unit>
class Task {
 public:
  enum class Status { Pending, Completed, Faulted };

  Task() : s_(std::make_shared<State>()) {}

  static Task FromResult(T value) { Task t; t.Complete(std::move(value)); return t; }
  static Task FromError(Error e) { Task t; t.Fail(std::move(e)); return t; }

  Status status() const { return s_->status; }
  bool IsCompleted() const { return s_->status != Status::Pending; }  // done, either way
  bool IsFaulted() const { return s_->status == Status::Faulted; }
  bool IsCompletedSuccessfully() const { return s_->status == Status::Completed; }
  const Error& error() const { return s_->error; }
  const T& Result() const { return *s_->value; }
  T& Result() { return *s_->value; }

  // Producer side. Completing twice keeps the first outcome.
  void Complete(T value) {
    if (IsCompleted()) return;
    s_->value = std::move(value);
    s_->status = Status::Completed;
    Fire();
  }
  void Fail(Error e) {
    if (IsCompleted()) return;
    s_->error = std::move(e);
    s_->status = Status::Faulted;
    Fire();
  }

  // Runs `fn` when the task completes (at once if it already has), on the completing thread.
  void OnComplete(std::function<void(const Task&)> fn) {
    if (IsCompleted()) { fn(*this); return; }
    s_->continuations.push_back(std::move(fn));
  }

 private:
  struct State {
    Status status = Status::Pending;
    std::optional<T> value;
    Error error;
    std::vector<std::function<void(const Task&)>> continuations;
  };

  void Fire() {
    auto conts = std::move(s_->continuations);
    s_->continuations.clear();
    for (auto& c : conts) c(*this);
  }

  std::shared_ptr<State> s_;
};

}  // namespace khela
