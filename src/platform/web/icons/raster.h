#pragma once
// Paints a DrawList's plain triangles into pixels on the processor, for pictures made
// at build time (the home-screen icons) where no renderer runs. Each pixel takes the
// average of a grid of samples, so edges come out smooth; per-vertex colours blend
// across each triangle. Text, textures, clips and masks are not painted: the build's
// pictures use none.
#include <cstdint>
#include <vector>

#include "platform/engine/draw_list.h"

namespace khela {

struct RgbaPixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel, alpha not premultiplied
};

// `samples`: the grid per pixel is samples x samples. What the list does not cover
// stays clear (alpha 0).
RgbaPixels Rasterize(const DrawList& list, int width, int height, int samples = 4);

}  // namespace khela
