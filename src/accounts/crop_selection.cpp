/*
 * Keeps the square as floats, so small drags and zoom steps add up without rounding loss; rect()
 * makes whole pixels on request. Move and Zoom both end in Clamp, which restores the bounds.
 */
#include "accounts/crop_selection.h"

#include <algorithm>
#include <cmath>

namespace khela {

CropSelection::CropSelection(int width, int height)
    : width_(static_cast<float>(std::max(width, 1))), height_(static_cast<float>(std::max(height, 1))) {
  CropRect start = AutoSquare(width, height);
  x_ = static_cast<float>(start.x);
  y_ = static_cast<float>(start.y);
  size_ = static_cast<float>(start.size);
}

void CropSelection::Clamp() {
  float largest = std::min(width_, height_);
  // The size is settled first, since the position limits depend on it. For a 20 x 50 picture
  // largest is 20, so the lower bound drops to 20 and stays within the upper one.
  size_ = std::clamp(size_, std::min(kMinSize, largest), largest);
  x_ = std::clamp(x_, 0.0f, width_ - size_);
  y_ = std::clamp(y_, 0.0f, height_ - size_);
}

void CropSelection::Move(float dx, float dy) {
  x_ += dx;
  y_ += dy;
  Clamp();
}

void CropSelection::Zoom(float steps) {
  float cx = x_ + size_ / 2, cy = y_ + size_ / 2;
  size_ /= std::pow(kZoomStep, steps);
  // Limits the size before the corner is worked out from the centre. A side of 100 at x 0 zoomed
  // by 1 becomes 80 at x 10.
  Clamp();
  x_ = cx - size_ / 2;
  y_ = cy - size_ / 2;
  Clamp();
}

CropRect CropSelection::rect() const {
  // Rounding the side down keeps the upper limits below from going negative.
  int size = static_cast<int>(std::floor(size_));
  int x = std::clamp(static_cast<int>(std::lround(x_)), 0, static_cast<int>(width_) - size);
  int y = std::clamp(static_cast<int>(std::lround(y_)), 0, static_cast<int>(height_) - size);
  return CropRect{x, y, size};
}

}  // namespace khela
