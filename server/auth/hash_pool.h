#pragma once
// Password hashing off the network threads: a fixed set of worker threads (one per
// core) with a bounded queue. Run hands a hash to a worker and waits for it; when
// every worker is busy and the queue is full it refuses at once (OpError 503), so a
// flood of sign-ups sheds load instead of piling up.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace khela {

class HashPool {
 public:
  // workers 0: one per core. `queue` jobs may wait beyond the ones running.
  HashPool(unsigned workers, std::size_t queue);
  ~HashPool();
  HashPool(const HashPool&) = delete;
  HashPool& operator=(const HashPool&) = delete;

  // Runs `job` on a worker and returns when it is done (rethrowing what it threw).
  // Throws OpError(503) without running it when the pool is full.
  void Run(const std::function<void()>& job);

  unsigned workers() const { return static_cast<unsigned>(threads_.size()); }
  std::size_t queue_limit() const { return queue_limit_; }
  std::uint64_t shed() const;     // jobs refused because the pool was full
  std::size_t waiting() const;    // jobs queued, not yet on a worker
  std::uint64_t ran() const;      // jobs run

 private:
  struct Job;
  void Work();
  std::size_t queue_limit_;
  mutable std::mutex mu_;
  std::condition_variable wake_;
  std::deque<Job*> queue_;
  std::uint64_t shed_ = 0;
  std::uint64_t ran_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace khela
