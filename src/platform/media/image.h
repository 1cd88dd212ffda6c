#pragma once
// Image: a picture in memory, 8-bit RGBA, rows top to bottom. Shared by sprites, the
// interface's images, the save store's PNG files and the desktop backend's textures.
#include <cstdint>
#include <vector>

#include "platform/engine/math.h"

namespace khela {

class Image {
 public:
  Image() = default;
  Image(int width, int height, Color fill = Color::Clear());

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  // 4 bytes a pixel, row after row, no padding.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  std::vector<uint8_t>& pixels() { ++version_; return pixels_; }

  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  // Bumped by every write access, so a backend knows when to upload the texture again.
  uint64_t version() const { return version_; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 0;
};

}  // namespace khela
