#pragma once
// ShapeCache: keeps the pixels of untextured shapes that are drawn the same way frame
// after frame (panels, soft shadows, rounded buttons, the felt), so a frame copies them
// instead of filling their triangles again. A software renderer fills a triangle pixel by
// pixel with interpolated colours, which is slow for large soft shapes; copying a stored
// picture of them is a fast blended blit.
//
// A shape is identified by its vertices relative to its bounding box, so the same shape
// moved by whole pixels is the same picture. A shape is stored once it has been drawn in
// two frames running (something that changes every frame, such as a panel easing in, is
// drawn directly and never stored), and dropped when it has not been drawn for a while.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/draw_list.h"

struct SDL_Renderer;
struct SDL_Vertex;

namespace khela {

class ShapeCache {
 public:
  // Shapes smaller than this many pixels are cheap to fill and are never stored.
  static constexpr int kMinArea = 48 * 48;
  // Nor are shapes larger than this on either side.
  static constexpr int kMaxSide = 4096;
  // Stored shapes not drawn for this many frames are dropped.
  static constexpr int64_t kKeepFrames = 120;

  explicit ShapeCache(SDL_Renderer* renderer);
  ~ShapeCache();
  ShapeCache(const ShapeCache&) = delete;
  ShapeCache& operator=(const ShapeCache&) = delete;

  // Paints the triangles (screen pixels, every three one triangle) for frame `frame`,
  // from the stored picture when there is one. Blending is the renderer's usual alpha
  // blending, as if the triangles had been filled directly.
  void Paint(const std::vector<SDL_Vertex>& vertices, int64_t frame);
  // Drops the pictures not drawn for kKeepFrames frames.
  void DropUnused(int64_t frame);

  size_t stored() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace khela
