/*
 * Paints shadow, fill and outline in that order, each over the one before, with sizes multiplied
 * by the context's scale and opacities by its alpha.
 */
#include "platform/ui/rounded_box.h"

#include <algorithm>

#include "platform/ui/shapes.h"
#include "platform/ui/theme.h"

namespace khela {

void RoundedBox::Paint(DrawList& out, const PaintContext& ctx) {
  float k = ctx.scale, a = ctx.alpha;
  const Rect& r = ctx.screenRect;
  float radius = cornerRadius * k;
  if (shadow > 0) {
    Rect s{{r.min.x, r.min.y + theme::kShadowOffset * k}, r.size};
    // The shadow fades with the box: a fill at alpha 0.5 halves it. With a gradient the more
    // opaque end decides.
    float strength = gradient ? std::max(color.a, topColor.a) : color.a;
    shapes::FillSoftShadow(out, s, radius, shadow * k, theme::kShadow.WithAlpha(theme::kShadow.a * a * strength));
  }
  if (gradient)
    shapes::FillRoundedGradient(out, r, radius, topColor.WithAlpha(topColor.a * a), color.WithAlpha(color.a * a));
  else
    shapes::FillRoundedRect(out, r, radius, color.WithAlpha(color.a * a));
  if (borderWidth > 0) shapes::StrokeRoundedRect(out, r, radius, borderWidth * k, border.WithAlpha(border.a * a));
}

}  // namespace khela
