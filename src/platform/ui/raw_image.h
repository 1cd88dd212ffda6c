#pragma once
// RawImage: shows a picture (for example a downloaded profile picture) stretched over
// its rectangle and tinted by its colour. No picture: nothing is painted.
#include <memory>

#include "platform/media/image.h"
#include "platform/ui/graphic.h"

namespace khela {

class RawImage : public Graphic {
 public:
  std::shared_ptr<const Image> texture;

  void Paint(DrawList& out, const PaintContext& ctx) override;
};

}  // namespace khela
