/*
 * Stores colours as rounded bytes in one flat array and converts them on the way in and out. Reads
 * and writes outside the picture are harmless: GetPixel gives the clear colour and SetPixel does
 * nothing.
 */
#include "platform/media/image.h"

#include <algorithm>
#include <cmath>

namespace khela {
namespace {
// Clamping comes first so the cast cannot wrap; 0.5 becomes 127.5 and rounds to 128.
uint8_t To8(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Image::Image(int width, int height, Color fill) : width_(std::max(0, width)), height_(std::max(0, height)) {
  // Widening before the multiplication keeps the product out of int arithmetic.
  pixels_.resize(static_cast<size_t>(width_) * height_ * 4);
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = To8(fill.r);
    pixels_[i + 1] = To8(fill.g);
    pixels_[i + 2] = To8(fill.b);
    pixels_[i + 3] = To8(fill.a);
  }
}

Color Image::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
  // In a picture 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return Color::RGB8(p[0], p[1], p[2], p[3]);
}

void Image::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = To8(c.r);
  p[1] = To8(c.g);
  p[2] = To8(c.b);
  p[3] = To8(c.a);
  ++version_;
}

}  // namespace khela
