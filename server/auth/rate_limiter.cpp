/*
 * Keeps a queue of event times per key, oldest first, and drops expired ones whenever a key is
 * used.
 */
#include "server/auth/rate_limiter.h"

namespace khela {

// An event exactly one window old has expired: with a window of 1000 at time 5000, 4000 goes and
// 4001 stays.
void RateLimiter::Trim(std::deque<std::int64_t>& q, std::int64_t now_ms) const {
  while (!q.empty() && q.front() <= now_ms - window_) q.pop_front();
}

bool RateLimiter::Allowed(const std::string& key, std::int64_t now_ms) {
  std::lock_guard lock(mu_);
  auto it = events_.find(key);
  if (it == events_.end()) return true;
  Trim(it->second, now_ms);
  if (it->second.empty()) {
    events_.erase(it);
    return true;
  }
  return static_cast<int>(it->second.size()) < max_;
}

void RateLimiter::Record(const std::string& key, std::int64_t now_ms) {
  std::lock_guard lock(mu_);
  auto& q = events_[key];
  Trim(q, now_ms);
  q.push_back(now_ms);
}

bool RateLimiter::TryRecord(const std::string& key, std::int64_t now_ms) {
  std::lock_guard lock(mu_);
  auto& q = events_[key];
  Trim(q, now_ms);
  // A refused attempt isn't recorded, so retrying doesn't prolong the block. Checking and adding
  // under one lock stops two threads from both taking the last place.
  if (static_cast<int>(q.size()) >= max_) return false;
  q.push_back(now_ms);
  return true;
}

void RateLimiter::Sweep(std::int64_t now_ms) {
  std::lock_guard lock(mu_);
  for (auto it = events_.begin(); it != events_.end();) {
    Trim(it->second, now_ms);
    it = it->second.empty() ? events_.erase(it) : std::next(it);
  }
}

void RateLimiter::Clear(const std::string& key) {
  std::lock_guard lock(mu_);
  events_.erase(key);
}

}  // namespace khela
