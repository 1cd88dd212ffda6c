#pragma once
// How well words read on a fill: relative luminance and the contrast ratio between two
// colours (1:1 the same, 21:1 black on white), and the ink of a pair that reads better
// on a fill. Words the player reads keep at least kReadableContrast against their fill.
#include <algorithm>
#include <cmath>

#include "platform/engine/math.h"

namespace khela::contrast {

inline constexpr float kReadableContrast = 4.5f;

inline float Luminance(Color c) {
  auto channel = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}

inline float Ratio(Color a, Color b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// `light` or `dark`, whichever stands out more on `fill`.
inline Color ReadableOn(Color fill, Color light, Color dark) {
  return Ratio(light, fill) >= Ratio(dark, fill) ? light : dark;
}

}  // namespace khela::contrast
