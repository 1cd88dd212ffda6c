#pragma once
// How the portrait canvas sits in the desktop window: the box it is painted into, the
// size a resized window is held to, and where a pointer lands on the canvas. Plain
// arithmetic on sizes, so it is checked without a display.
#include <optional>

#include "platform/engine/math.h"

namespace khela {

// The part of a window (renderer pixels, min = top-left) the engine paints into: the
// whole window when it is no wider than the 1080 x 1920 portrait canvas, otherwise the
// largest 9:16 box in its middle, with bars at both sides (never stretched).
Rect PortraitViewport(Vec2 windowPixels);

struct WindowSize {
  int w = 0;
  int h = 0;
  bool operator==(const WindowSize&) const = default;
};

// The size a window resized from `last` to `now` is held to so that it keeps `aspect`
// (width / height): the side that changed more, relative to its length, leads and the
// other follows (at least 1 pixel); `now` itself when it already fits. Nothing when
// there is nothing to hold: an empty window, no aspect, or no change since `last`.
std::optional<WindowSize> KeptAspect(WindowSize now, WindowSize last, float aspect);

// A point in window coordinates to the engine's screen pixels: scaled from the window's
// size to its renderer's output size (they differ on high-density displays), less the
// viewport's offset. A touch, whose position is a fraction of the window, passes a
// window size of 1 x 1. An empty window size only takes the offset off.
Vec2 CanvasPoint(Vec2 windowPoint, Vec2 windowSize, Vec2 outputPixels, Rect viewport);

}  // namespace khela
