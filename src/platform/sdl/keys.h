#pragma once
// The desktop's key codes mapped to the engine's keys.
#include <cstdint>

#include "platform/engine/input.h"

namespace khela {

// `keycode` is the window system's virtual key code (printable keys are their
// lower-case character). Key::Unknown for keys the engine does not name.
Key KeyFromKeycode(int32_t keycode);

}  // namespace khela
