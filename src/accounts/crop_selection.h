#pragma once
// CropSelection: the crop dialog's square over a picture of width x height pixels. It
// starts as the largest centred square (the automatic zoom), moves by the player's drag
// and zooms about its centre, and always stays whole inside the picture.
#include "accounts/profile_picture.h"

namespace khela {

class CropSelection {
 public:
  // The smallest square the zoom allows (smaller pictures: their shorter side).
  static constexpr float kMinSize = 32;
  // One zoom step: the square's side shrinks (zoom in) or grows (zoom out) by this.
  static constexpr float kZoomStep = 1.25f;

  CropSelection(int width, int height);

  // Moves the square by picture pixels (y down), stopping at the picture's edges.
  void Move(float dx, float dy);
  // Zoom in (steps > 0: a smaller square, the picture shown larger) or out, about the
  // square's centre, within kMinSize and the picture's shorter side.
  void Zoom(float steps);

  // The square in whole picture pixels, for CropCircle.
  CropRect rect() const;
  float x() const { return x_; }
  float y() const { return y_; }
  float size() const { return size_; }

 private:
  void Clamp();
  float width_, height_;
  float x_ = 0, y_ = 0, size_ = 0;
};

}  // namespace khela
