/*
 * Builds the four colour paths from the tags and child order of the scene's waypoint tree, so
 * reordering squares there changes the track. OnCreate finds the shared ring and runs
 * SetWaypointsFor once per colour, which appends to that colour's path.
 */
#include "board/waypoint_manager.h"

#include <string>

#include "platform/engine/game_object.h"

namespace khela {

void WaypointManager::OnCreate() {
  if (!waypoints) return;
  Transform* ring = waypoints->transform().Find("PublicWaypoints");
  if (!ring) return;
  SetWaypointsFor(*ring, blueWaypoints, "BlueStartingPoint", "BlueGateway", "PrivateBlueWaypoints");
  SetWaypointsFor(*ring, redWaypoints, "RedStartingPoint", "RedGateway", "PrivateRedWaypoints");
  SetWaypointsFor(*ring, greenWaypoints, "GreenStartingPoint", "GreenGateway", "PrivateGreenWaypoints");
  SetWaypointsFor(*ring, yellowWaypoints, "YellowStartingPoint", "YellowGateway", "PrivateYellowWaypoints");
}

void WaypointManager::SetWaypointsFor(Transform& pubWaypoints, Path& outWaypoints, std::string_view startingPointName,
                                      std::string_view gatewayPointName, std::string_view privateWaypointsName) {
  const int n = pubWaypoints.childCount();
  bool collecting = false;
  // A second round is needed when the track wraps: with 4 squares, start at 3 and gateway at 1,
  // the walk passes 0 to 2, then takes 3, 0 and 1.
  for (int step = 0; n > 0 && step < 2 * n; ++step) {
    Transform* child = pubWaypoints.GetChild(step % n);
    if (collecting || child->gameObject().CompareTag(startingPointName)) {
      outWaypoints.push_back(child);
      collecting = true;
    }
    // A gateway met before the start is ignored.
    if (collecting && child->gameObject().CompareTag(gatewayPointName)) break;
  }
  if (!waypoints) return;
  Transform* column = waypoints->transform().Find("PrivateWaypoints/" + std::string(privateWaypointsName));
  if (!column) return;
  for (Transform* square : column->children()) outWaypoints.push_back(square);
}

}  // namespace khela
