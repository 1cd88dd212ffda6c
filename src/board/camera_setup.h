#pragma once
// CameraSetup: on the board camera. Every frame, when the local player is number 2 of
// the match's room (RoomLink), the camera is turned half round (180 degrees about the
// view axis), so the second player of an online match sees the board from its own
// side; the tokens make the same turn for that player. Anyone else keeps the scene's view.
#include "platform/engine/component.h"

namespace khela {

class CameraSetup : public Component {
 protected:
  void OnUpdate() override;
};

}  // namespace khela
