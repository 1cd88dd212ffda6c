#pragma once
// Shared by the media tests: a fixed 60 fps clock.
#include "platform/engine/engine.h"

namespace khela::test {

constexpr double kFrameTime = 1.0 / 60.0;

inline void Frames(Engine& e, int n) {
  for (int i = 0; i < n; ++i) e.Tick(kFrameTime);
}

}  // namespace khela::test
