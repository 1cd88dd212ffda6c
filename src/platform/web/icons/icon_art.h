#pragma once
// The picture a phone puts on its home screen for Khela: the game's coin on the table's
// green, painted with the same shapes the game paints its screens with.
#include "platform/engine/draw_list.h"

namespace khela {

enum class IconShape {
  // A rounded tile with clear corners, shown as it is (browsers, desktop shortcuts).
  Tile,
  // The whole square filled: a launcher cuts its own shape out of it (a circle, a
  // squircle), so the coin stays inside the middle 80% that every such shape keeps.
  FullBleed,
};

// Paints the icon into a square of `size` pixels (origin top-left).
void PaintHomeIcon(DrawList& out, float size, IconShape shape);

}  // namespace khela
