/*
 * Sets the board camera's rotation and zoom again every frame, so a changed aspect takes effect at
 * the next update.
 */
#include "board/camera_setup.h"

#include <algorithm>

#include "board/match_room.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"

namespace khela {

void CameraSetup::OnUpdate() {
  if (engine().Get<RoomLink>().LocalActorNumber() == 2) transform().SetRotation(180);
  if (Camera* camera = gameObject().GetComponent<Camera>()) {
    const float aspect = camera->aspect();
    // At aspect 0.5, 8.156 / 0.5 = 16.31 exceeds 14.5 and wins.
    camera->orthographicSize = aspect > 0 ? std::max(halfHeight, halfWidth / aspect) : halfHeight;
  }
}

}  // namespace khela
