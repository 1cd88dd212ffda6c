/*
 * Looks the actor number up afresh each frame, so a room joined later still counts.
 */
#include "shell/camera_setup.h"

#include "platform/client/rooms/room_client.h"
#include "platform/engine/transform.h"

namespace khela {

int CameraSetup::LocalActor() const {
  // Zero overrides too; only a negative value defers to the room client.
  if (actorOverride >= 0) return actorOverride;
  RoomClient* rooms = RoomClient::Of(engine());
  return rooms ? rooms->LocalActorNumber() : 0;
}

void CameraSetup::OnUpdate() {
  if (LocalActor() == 2) transform().SetRotation(180);
}

}  // namespace khela
