#include "server/auth/hash_pool.h"

#include <exception>

#include "server/core/op.h"

namespace khela {

struct HashPool::Job {
  const std::function<void()>* fn = nullptr;
  std::exception_ptr error;
  bool done = false;
  std::condition_variable finished;
};

HashPool::HashPool(unsigned workers, std::size_t queue) : queue_limit_(queue) {
  if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
}

HashPool::~HashPool() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void HashPool::Run(const std::function<void()>& fn) {
  Job job;
  job.fn = &fn;
  std::unique_lock lock(mu_);
  if (stopping_ || queue_.size() >= queue_limit_) {
    ++shed_;
    throw OpError(op_code::kBusy, "the server is busy: try again in a moment");
  }
  queue_.push_back(&job);
  wake_.notify_one();
  job.finished.wait(lock, [&] { return job.done; });
  if (job.error) std::rethrow_exception(job.error);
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
    Job* job = queue_.front();
    queue_.pop_front();
    lock.unlock();
    std::exception_ptr error;
    try {
      (*job->fn)();
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    ++ran_;
    job->error = error;
    job->done = true;
    job->finished.notify_one();
  }
}

}  // namespace khela
