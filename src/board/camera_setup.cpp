#include "board/camera_setup.h"

#include "board/match_room.h"
#include "platform/engine/engine.h"
#include "platform/engine/transform.h"

namespace khela {

void CameraSetup::OnUpdate() {
  if (engine().Get<RoomLink>().LocalActorNumber() == 2) transform().SetRotation(180);
}

}  // namespace khela
