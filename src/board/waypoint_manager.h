#pragma once
// WaypointManager: builds, once when the board scene is created, one ordered path per
// colour from the board's squares: the colour's starting square, the ring squares after
// it in track order up to and including its gateway, then its private column.
#include <string_view>
#include <vector>

#include "platform/engine/component.h"

namespace khela {

class GameObject;

class WaypointManager : public Component {
 public:
  using Path = std::vector<Transform*>;

  GameObject* waypoints = nullptr;  // scene data: the waypoint root

  const Path& BlueWaypoints() const { return blueWaypoints; }
  const Path& RedWaypoints() const { return redWaypoints; }
  const Path& GreenWaypoints() const { return greenWaypoints; }
  const Path& YellowWaypoints() const { return yellowWaypoints; }

  // Walks the ring (at most twice round, so a missing gateway tag cannot loop forever)
  // and appends the private column found under "PrivateWaypoints/<privateWaypointsName>".
  void SetWaypointsFor(Transform& pubWaypoints, Path& outWaypoints, std::string_view startingPointName,
                       std::string_view gatewayPointName, std::string_view privateWaypointsName);

 protected:
  void OnCreate() override;

 private:
  Path blueWaypoints, redWaypoints, greenWaypoints, yellowWaypoints;
};

}  // namespace khela
