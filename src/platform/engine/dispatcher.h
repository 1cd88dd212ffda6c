#pragma once
// A queue of work for the main thread. Any thread may Post; the engine drains it
// once per frame, so service callbacks and listeners run on the main thread.
#include <functional>
#include <mutex>
#include <vector>

namespace khela {

class Dispatcher {
 public:
  void Post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
  }

  // Runs everything posted before the call; work posted while draining waits for the next drain.
  // Returns how many items ran.
  size_t Drain() {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(queue_);
    }
    for (auto& fn : batch) fn();
    return batch.size();
  }

  bool Empty() const {
    std::lock_guard lock(mutex_);
    return queue_.empty();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace khela
