#pragma once
// The engine's clock. Time advances only by what each Tick is given, so a test that
// ticks 60 frames of 1/60 s has run exactly one second, every time.
#include <cstdint>

namespace khela {

struct Time {
  double time = 0;            // seconds since the engine started, as of this frame
  double deltaTime = 0;       // seconds since the previous frame
  double fixedDeltaTime = 0.02;
  double fixedTime = 0;       // time of the latest physics step
  int64_t frameCount = 0;     // frames ticked so far (1 during the first frame)
  double timeScale = 1.0;     // scales what Tick adds to `time`
};

// Comparisons of clock values allow for floating-point drift over many small steps.
constexpr double kTimeEpsilon = 1e-7;

}  // namespace khela
