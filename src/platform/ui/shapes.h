#pragma once
// Vector shapes the interface paints with: rounded rectangles (filled, with a vertical
// gradient, outlined), soft shadows, rings and thick lines. Points and sizes are screen
// pixels (min = top-left corner); everything becomes coloured triangles in a DrawList.
#include <vector>

#include "platform/engine/draw_list.h"
#include "platform/engine/math.h"

namespace khela::shapes {

// The outline of a rounded rectangle, clockwise on screen from the top-left arc.
// The radius is limited to half the shorter side.
std::vector<Vec2> RoundedOutline(Rect r, float radius, int segmentsPerCorner = 8);

void FillRoundedRect(DrawList& out, Rect r, float radius, Color color);
// Top colour at the top edge, bottom colour at the bottom edge.
void FillRoundedGradient(DrawList& out, Rect r, float radius, Color top, Color bottom);
void StrokeRoundedRect(DrawList& out, Rect r, float radius, float width, Color color);
// A shadow that is `color` under the rectangle and fades to nothing `blur` pixels out.
void FillSoftShadow(DrawList& out, Rect r, float radius, float blur, Color color);
void FillRing(DrawList& out, Vec2 centre, float innerRadius, float outerRadius, Color color, int segments = 48);
void StrokeLine(DrawList& out, Vec2 a, Vec2 b, float width, Color color);

}  // namespace khela::shapes
