#pragma once
// CameraSetup: on the board camera. Every frame, when the local player is actor 2 of
// the room, the camera is turned half round (180 degrees about the view axis), so the
// second player of an online match sees the board from its own side.
#include "platform/engine/component.h"

namespace khela {

class CameraSetup : public Component {
 public:
  // The local actor number; by default the room client's (0 when in no room).
  int LocalActor() const;
  // Tests and the board's set-up may fix the actor number instead.
  int actorOverride = -1;

 protected:
  void OnUpdate() override;
};

}  // namespace khela
