#include "server/auth/back_off.h"

#include <algorithm>

namespace khela {

void BackOff::Trim(std::int64_t now_ms) {
  while (!failures_.empty() && failures_.front() <= now_ms - window_) failures_.pop_front();
}

std::int64_t BackOff::WaitMs(std::int64_t now_ms) {
  std::lock_guard lock(mu_);
  Trim(now_ms);
  int over = static_cast<int>(failures_.size()) - free_;
  if (over < 0) return 0;
  std::int64_t wait = over >= 40 ? max_ : std::min(max_, base_ << over);
  return std::max<std::int64_t>(0, failures_.back() + wait - now_ms);
}

void BackOff::Failed(std::int64_t now_ms) {
  std::lock_guard lock(mu_);
  Trim(now_ms);
  failures_.push_back(now_ms);
  // Beyond this many the wait is at its maximum anyway: memory stays bounded.
  while (failures_.size() > static_cast<std::size_t>(free_) + 64) failures_.pop_front();
}

}  // namespace khela
