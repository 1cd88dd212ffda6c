#pragma once
// Event<Args...>: a multicast, synchronous event. Listeners run in subscription order.
// Raising an event with no listeners does nothing. A listener may subscribe or
// unsubscribe others (or itself) while the event is being raised: removals take
// effect at once, additions from the next raise on.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace khela {

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Handle = int;

  Handle Add(Handler h) {
    Handle id = next_++;
    slots_.push_back(std::make_shared<Slot>(Slot{id, std::move(h), true}));
    return id;
  }

  void Remove(Handle id) {
    auto it = std::find_if(slots_.begin(), slots_.end(), [id](const auto& s) { return s->id == id; });
    if (it == slots_.end()) return;
    (*it)->live = false;
    slots_.erase(it);
  }

  void Clear() {
    for (auto& s : slots_) s->live = false;
    slots_.clear();
  }

  bool HasListeners() const { return !slots_.empty(); }
  size_t ListenerCount() const { return slots_.size(); }

  void Raise(Args... args) {
    if (slots_.empty()) return;
    auto snapshot = slots_;
    for (auto& s : snapshot)
      if (s->live) s->fn(args...);
  }

 private:
  struct Slot {
    Handle id;
    Handler fn;
    bool live;
  };
  std::vector<std::shared_ptr<Slot>> slots_;
  Handle next_ = 1;
};

}  // namespace khela
