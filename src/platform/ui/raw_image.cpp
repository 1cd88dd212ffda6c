/*
 * Paints the texture as one tinted quad over the screen rectangle, or nothing when the tint is
 * fully transparent.
 */
#include "platform/ui/raw_image.h"

namespace khela {

void RawImage::Paint(DrawList& out, const PaintContext& ctx) {
  if (!texture) return;
  Color tint = color.WithAlpha(color.a * ctx.alpha);
  if (tint.a <= 0) return;
  const Rect& r = ctx.screenRect;
  Vec2 c[4] = {r.min, {r.min.x + r.size.x, r.min.y}, r.Max(), {r.min.x, r.min.y + r.size.y}};
  out.FillImage(c, texture, tint);
}

}  // namespace khela
