#pragma once
// CameraSetup: on the board camera. Every frame, when the local player is number 2 of
// the match's room (RoomLink), the camera is turned half round (180 degrees about the
// view axis), so the second player of an online match sees the board from its own
// side; the tokens make the same turn for that player. Anyone else keeps the scene's view.
//
// It also keeps the whole width of the table in view: the camera shows `halfHeight`
// world units above and below its centre, more on a screen narrower than 9:16 (a tall
// phone), so that at least `halfWidth` units show on each side.
#include "platform/engine/component.h"

namespace khela {

class CameraSetup : public Component {
 public:
  float halfHeight = 14.5f;
  float halfWidth = 14.5f * 9.0f / 16.0f;

 protected:
  void OnUpdate() override;
};

}  // namespace khela
