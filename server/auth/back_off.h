#pragma once
// A server-wide limit with back-off for guesses of one secret (the admin code),
// whoever makes them: the first `free_failures` failures within the window cost
// nothing; after that each attempt waits base * 2^(failures - free_failures), at
// most `max_wait_ms`, after the last failure. Thread-safe.
#include <cstdint>
#include <deque>
#include <mutex>

namespace khela {

class BackOff {
 public:
  BackOff(int free_failures, std::int64_t window_ms, std::int64_t base_wait_ms, std::int64_t max_wait_ms)
      : free_(free_failures), window_(window_ms), base_(base_wait_ms), max_(max_wait_ms) {}
  // 0 when an attempt may run now, else the milliseconds until one may.
  std::int64_t WaitMs(std::int64_t now_ms);
  void Failed(std::int64_t now_ms);

 private:
  void Trim(std::int64_t now_ms);
  int free_;
  std::int64_t window_, base_, max_;
  std::mutex mu_;
  std::deque<std::int64_t> failures_;
};

}  // namespace khela
