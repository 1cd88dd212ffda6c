#pragma once
// Triangles cut by a mask: a convex polygon in the same coordinates. Inside keeps what
// lies in the polygon; Outside keeps what lies beyond it (an image with a hole where
// the mask is). Cut edges carry colour and texture coordinates interpolated along
// them, so a cut image keeps its picture in place.
#include <vector>

#include "platform/engine/draw_list.h"

namespace khela {

enum class MaskSide { Inside, Outside };

// `triangles`: every three vertices make one triangle (a trailing remainder is dropped).
// A mask of fewer than 3 points leaves the triangles as they are. The polygon may wind
// either way.
std::vector<DrawVertex> ClipToMask(const std::vector<DrawVertex>& triangles, const std::vector<Vec2>& mask,
                                   MaskSide side);

}  // namespace khela
