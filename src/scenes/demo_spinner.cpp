/*
 * Adds speed times frame time to the rotation each frame: at 45, a 0.02-second frame adds 0.9
 * degrees.
 */
#include "scenes/demo_spinner.h"

#include "platform/engine/engine.h"
#include "platform/engine/transform.h"

namespace khela {

void DemoSpinner::OnUpdate() {
  Transform& t = transform();
  t.SetLocalRotation(t.localRotation() + degreesPerSecond * static_cast<float>(engine().time().deltaTime));
}

}  // namespace khela
