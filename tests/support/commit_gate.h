#pragma once
// A commit hook a test steers: while the gate is shut every commit waits in the hook on
// its committing thread; the commit with the number given to FailCommit throws, as a disk
// that refused it. It records each commit's number of writes, in the order they came.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "server/db/database.h"

namespace khela::testing {

class CommitGate {
 public:
  void Install(Database& db) {
    db.SetCommitHook([this](int writes) {
      std::unique_lock lock(mu_);
      sizes_.push_back(writes);
      const int number = static_cast<int>(sizes_.size());
      cv_.notify_all();
      cv_.wait(lock, [&] { return open_; });
      if (number == fail_) throw std::runtime_error("the disk refused the commit");
    });
  }
  void Shut() {
    std::lock_guard lock(mu_);
    open_ = false;
  }
  void Open() {
    std::lock_guard lock(mu_);
    open_ = true;
    cv_.notify_all();
  }
  // The commit with this number (1 for the first since Install or Reset) fails; 0: none.
  void FailCommit(int number) {
    std::lock_guard lock(mu_);
    fail_ = number;
  }
  // Waits until `n` commits have reached the hook, or the request that was to make them
  // has been answered without one (then the test fails on its answer, not by hanging).
  void WaitEntered(std::size_t n) {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return sizes_.size() >= n || answered_; });
  }
  // The request a test waits on was answered.
  void Answered() {
    std::lock_guard lock(mu_);
    answered_ = true;
    cv_.notify_all();
  }
  void Reset() {
    std::lock_guard lock(mu_);
    open_ = true;
    answered_ = false;
    fail_ = 0;
    sizes_.clear();
  }
  std::vector<int> sizes() {
    std::lock_guard lock(mu_);
    return sizes_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool open_ = true;
  bool answered_ = false;
  int fail_ = 0;
  std::vector<int> sizes_;
};

}  // namespace khela::testing
