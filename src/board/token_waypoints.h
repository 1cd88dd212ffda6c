#pragma once
// TokenWaypoints: one token's progress along its colour's path. The path (a list of
// square transforms) is shared by every token of the colour and not owned here.
#include <vector>

namespace khela {

class Transform;

class TokenWaypoints {
 public:
  using Path = std::vector<Transform*>;

  TokenWaypoints(const Path& waypoints, Transform* homeBase);

  const Path& Waypoints() const { return *waypoints_; }
  void SetWaypoints(const Path& w) { waypoints_ = &w; }
  Transform* HomeBase() const { return homeBase_; }
  void SetHomeBase(Transform* h) { homeBase_ = h; }
  Transform* CurrentWaypoint() const { return currentWaypoint_; }
  void SetCurrentWaypoint(Transform* t) { currentWaypoint_ = t; }
  Transform* LastWaypoint() const { return lastWaypoint_; }
  void SetLastWaypoint(Transform* t) { lastWaypoint_ = t; }
  int CurrentWaypointIndex() const { return currentWaypointIndex_; }
  void SetCurrentWaypointIndex(int i) { currentWaypointIndex_ = i; }
  int DestWaypointIndex() const { return _destWaypointIdx; }
  // Clamped to [0, path length - 1].
  void SetDestWaypointIndex(int v);
  float DistFromPrevWaypoint() const { return distFromPrevWaypoint_; }
  void SetDistFromPrevWaypoint(float d) { distFromPrevWaypoint_ = d; }

  // The colour's starting square (index 0), or null on an empty path.
  Transform* StartingWaypoint() const;
  bool IsArrive() const { return currentWaypointIndex_ == _destWaypointIdx; }
  void GoToNextWaypoint();
  // At index 0 the target becomes the home slot and the index stays 0.
  void GoToPreviousWaypoint();

 private:
  void UpdateDistance();

  const Path* waypoints_;
  Transform* homeBase_;
  Transform* currentWaypoint_ = nullptr;
  Transform* lastWaypoint_ = nullptr;
  int currentWaypointIndex_ = 0;
  int _destWaypointIdx = 0;
  float distFromPrevWaypoint_ = 0;
};

}  // namespace khela
