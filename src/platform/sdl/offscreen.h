#pragma once
// OffscreenPainter: paints DrawLists into a picture in memory with the window's own
// painter and a software renderer. Needs no display, so tests can look at the pixels
// the window would show.
#include <memory>
#include <string>

#include "platform/engine/draw_list.h"
#include "platform/media/image.h"

namespace khela {

class Painter;

class OffscreenPainter {
 public:
  // Null, with the reason, when no font is found or the renderer cannot be made.
  static std::unique_ptr<OffscreenPainter> Create(int width, int height, std::string& error);
  ~OffscreenPainter();
  OffscreenPainter(const OffscreenPainter&) = delete;
  OffscreenPainter& operator=(const OffscreenPainter&) = delete;

  // Paints the list and returns the picture (RGBA, opaque).
  Image Paint(const DrawList& list);
  Painter& painter() { return *painter_; }

 private:
  OffscreenPainter() = default;
  struct Surface;
  std::unique_ptr<Surface> surface_;
  std::unique_ptr<Painter> painter_;
};

}  // namespace khela
