/*
 * Moves a token one square at a time along a path it only points to, so the path must outlive it.
 * SetDestWaypointIndex sets how far forward steps may go; each step in either direction then makes
 * the current square the last one, picks the new one and measures the gap between them.
 */
#include "board/token_waypoints.h"

#include <algorithm>

#include "platform/engine/transform.h"

namespace khela {

namespace {
float Distance(const Transform* a, const Transform* b) {
  if (!a || !b) return 0;
  return Vec2::Distance(a->position(), b->position());
}
}  // namespace

TokenWaypoints::TokenWaypoints(const Path& waypoints, Transform* homeBase)
    : waypoints_(&waypoints), homeBase_(homeBase) {
  lastWaypoint_ = homeBase_;
  currentWaypointIndex_ = 0;
  _destWaypointIdx = 0;
  currentWaypoint_ = StartingWaypoint();
  UpdateDistance();
}

Transform* TokenWaypoints::StartingWaypoint() const {
  return waypoints_->empty() ? nullptr : waypoints_->front();
}

// On a path of 5 squares 9 becomes 4 and -2 becomes 0; on an empty path the result is -1.
void TokenWaypoints::SetDestWaypointIndex(int v) {
  const int last = static_cast<int>(waypoints_->size()) - 1;
  _destWaypointIdx = std::min(last, std::max(v, 0));
}

void TokenWaypoints::GoToNextWaypoint() {
  lastWaypoint_ = currentWaypoint_;
  // The destination caps the index: at 3 with destination 5 a step gives 4, at 5 it stays 5.
  currentWaypointIndex_ = std::min(currentWaypointIndex_ + 1, _destWaypointIdx);
  if (currentWaypointIndex_ >= 0 && currentWaypointIndex_ < static_cast<int>(waypoints_->size()))
    currentWaypoint_ = (*waypoints_)[currentWaypointIndex_];
  UpdateDistance();
}

void TokenWaypoints::GoToPreviousWaypoint() {
  lastWaypoint_ = currentWaypoint_;
  if (currentWaypointIndex_ - 1 < 0) {
    currentWaypoint_ = homeBase_;
  } else {
    --currentWaypointIndex_;
    currentWaypoint_ = (*waypoints_)[currentWaypointIndex_];
  }
  UpdateDistance();
}

void TokenWaypoints::UpdateDistance() { distFromPrevWaypoint_ = Distance(lastWaypoint_, currentWaypoint_); }

}  // namespace khela
