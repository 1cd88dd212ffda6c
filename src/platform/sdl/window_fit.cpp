/*
 * Turns window sizes into a canvas box, a corrected size and canvas points, keeping no state
 * between calls.
 */
#include "platform/sdl/window_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace khela {

Rect PortraitViewport(Vec2 px) {
  constexpr float kAspect = 1080.0f / 1920.0f;
  // The half pixel lets a 608 x 1080 window, rounded up from 607.5, pass without bars.
  if (px.x <= 0 || px.y <= 0 || px.x <= px.y * kAspect + 0.5f) return {{0, 0}, px};
  // At 1920 x 1080 the width 607.5 rounds to 608 and the left edge is 656.
  float w = std::round(px.y * kAspect);
  return {{std::floor((px.x - w) / 2), 0}, {w, px.y}};
}

std::optional<WindowSize> KeptAspect(WindowSize now, WindowSize last, float aspect) {
  if (now.w <= 0 || now.h <= 0 || aspect <= 0 || now == last) return std::nullopt;
  // Compares relative changes by cross-multiplying, so a zero side in `last` causes no division; a
  // tie lets the width lead.
  bool widthLed = std::abs(now.w - last.w) * last.h >= std::abs(now.h - last.h) * last.w;
  if (widthLed) return WindowSize{now.w, std::max(1, static_cast<int>(std::lround(now.w / aspect)))};
  return WindowSize{std::max(1, static_cast<int>(std::lround(now.h * aspect))), now.h};
}

Vec2 CanvasPoint(Vec2 p, Vec2 windowSize, Vec2 outputPixels, Rect viewport) {
  if (windowSize.x <= 0 || windowSize.y <= 0) return {p.x - viewport.min.x, p.y - viewport.min.y};
  return {p.x * outputPixels.x / windowSize.x - viewport.min.x, p.y * outputPixels.y / windowSize.y - viewport.min.y};
}

}  // namespace khela
