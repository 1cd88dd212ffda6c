#pragma once
// Password hashing off the network threads: a fixed set of worker threads (one per
// core) with a bounded queue. Submit hands a job to a worker and returns at once;
// when every worker is busy and the queue is full it refuses (OpError 503), so a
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
  ~HashPool();  // Stop()
  HashPool(const HashPool&) = delete;
  HashPool& operator=(const HashPool&) = delete;

  // Queues `job` for a worker and returns. Throws OpError(503) without queuing it
  // when the pool is full or stopped. The job catches what it throws (a job that
  // lets an exception out is logged and ends).
  void Submit(std::function<void()> job);
  // Submit, then waits for the job (rethrowing what it threw).
  void Run(const std::function<void()>& job);
  // Runs every queued job, then ends the workers; later Submit calls answer 503.
  void Stop();
  // Returns once no job is queued or running (a job that ended is destroyed, with
  // what it held, before it counts as ended).
  void Drain();

  unsigned workers() const { return workers_; }
  std::size_t queue_limit() const { return queue_limit_; }
  std::uint64_t shed() const;     // jobs refused because the pool was full
  std::size_t waiting() const;    // jobs queued, not yet on a worker
  std::uint64_t ran() const;      // jobs a worker has taken

 private:
  void Work();
  unsigned workers_;
  std::size_t queue_limit_;
  mutable std::mutex mu_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::size_t running_ = 0;
  std::deque<std::function<void()>> queue_;
  std::uint64_t shed_ = 0;
  std::uint64_t ran_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace khela
