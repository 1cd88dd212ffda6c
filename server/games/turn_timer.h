#pragma once
// The clock of one turn: it opens at a moment (a turn may open when a wheel stops), runs
// for a number of seconds and tells when a countdown value is due: the full seconds when
// it opens, then each whole second of the last ten. Pure: the room logic gives it the time.
#include <climits>
#include <algorithm>
#include <cmath>
#include <optional>

namespace khela::games {

class TurnTimer {
 public:
  static constexpr int kCountdownFrom = 10;

  void Open(int actor, double opensAt, double seconds) {
    actor_ = actor;
    opensAt_ = opensAt;
    deadline_ = opensAt + seconds;
    lastSent_ = INT_MAX;
    running_ = true;
  }
  void Stop() { running_ = false; }
  bool running() const { return running_; }
  int actor() const { return actor_; }
  bool Expired(double now) const { return running_ && now >= deadline_; }
  // Seconds left to announce at `now`, at most once per value; nullopt when none is due.
  std::optional<int> Due(double now) {
    if (!running_ || now < opensAt_) return std::nullopt;
    const int left = std::max(0, static_cast<int>(std::ceil(deadline_ - now)));
    if (lastSent_ == INT_MAX || (left <= kCountdownFrom && left < lastSent_)) {
      lastSent_ = left;
      return left;
    }
    return std::nullopt;
  }

 private:
  int actor_ = 0;
  double opensAt_ = 0;
  double deadline_ = 0;
  int lastSent_ = INT_MAX;
  bool running_ = false;
};

}  // namespace khela::games
