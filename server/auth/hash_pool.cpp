/*
 * Worker threads take jobs from one bounded queue, oldest first. Submit adds a job and wakes a
 * worker; Run does the same, then blocks for the outcome. One mutex guards the queue, the counters
 * and the stop flag, and Work releases it while a job runs.
 */
#include "server/auth/hash_pool.h"

#include <exception>
#include <future>

#include "platform/log/log.h"
#include "server/base/op_error.h"

namespace khela {

HashPool::HashPool(unsigned workers, std::size_t queue) : queue_limit_(queue) {
  // hardware_concurrency may return 0 when the count is unknown; one worker is the minimum.
  if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
  workers_ = workers;
  for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
}

HashPool::~HashPool() { Stop(); }

void HashPool::Stop() {
  {
    // Set under the lock, so a worker about to sleep cannot miss the wake-up and block the join.
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
}

void HashPool::Submit(std::function<void()> job) {
  {
    std::lock_guard lock(mu_);
    if (stopping_ || queue_.size() >= queue_limit_) {
      ++shed_;
      throw OpError(op_code::kBusy, "the server is busy: try again in a moment");
    }
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

// The job may hold `fn` by reference because this call outlasts it. Never call it from a job: with
// one worker it would wait for itself.
void HashPool::Run(const std::function<void()>& fn) {
  auto finished = std::make_shared<std::promise<void>>();
  std::future<void> result = finished->get_future();
  Submit([&fn, finished] {
    try {
      fn();
      finished->set_value();
    } catch (...) {
      finished->set_exception(std::current_exception());
    }
  });
  result.get();
}

void HashPool::Drain() {
  std::unique_lock lock(mu_);
  idle_.wait(lock, [&] { return queue_.empty() && running_ == 0; });
}

std::uint64_t HashPool::shed() const {
  std::lock_guard lock(mu_);
  return shed_;
}

std::uint64_t HashPool::ran() const {
  std::lock_guard lock(mu_);
  return ran_;
}

std::size_t HashPool::waiting() const {
  std::lock_guard lock(mu_);
  return queue_.size();
}

void HashPool::Work() {
  std::unique_lock lock(mu_);
  while (true) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, nothing left to do
    std::function<void()> job = std::move(queue_.front());
    queue_.pop_front();
    ++ran_;  // counted as it starts: a job answers its caller before it returns
    ++running_;
    lock.unlock();
    try {
      job();
    } catch (const std::exception& e) {
      Log::Error(std::string("server: a password-hash job failed: ") + e.what());
    } catch (...) {
      Log::Error("server: a password-hash job failed");
    }
    // Destroys the job's captures while unlocked, so a destructor that calls the pool cannot
    // deadlock.
    job = nullptr;
    lock.lock();
    if (--running_ == 0 && queue_.empty()) idle_.notify_all();
  }
}

}  // namespace khela
