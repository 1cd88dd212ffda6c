#pragma once
// Counts events per key in a sliding window: "at most N in W milliseconds".
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace khela {

class RateLimiter {
 public:
  RateLimiter(int max_events, std::int64_t window_ms) : max_(max_events), window_(window_ms) {}
  // True while fewer than max events of `key` fall inside the window ending now.
  bool Allowed(const std::string& key, std::int64_t now_ms);
  void Record(const std::string& key, std::int64_t now_ms);
  // Allowed and Record as one step: an attempt reserved before its (slow) check runs.
  bool TryRecord(const std::string& key, std::int64_t now_ms);
  void Clear(const std::string& key);
  // Forgets every key with no event left inside the window.
  void Sweep(std::int64_t now_ms);

 private:
  void Trim(std::deque<std::int64_t>& q, std::int64_t now_ms) const;
  int max_;
  std::int64_t window_;
  std::mutex mu_;
  std::map<std::string, std::deque<std::int64_t>> events_;
};

}  // namespace khela
