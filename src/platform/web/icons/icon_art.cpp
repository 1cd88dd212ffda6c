#include "platform/web/icons/icon_art.h"

#include "platform/ui/icon.h"
#include "platform/ui/shapes.h"
#include "platform/ui/theme.h"

namespace khela {

void PaintHomeIcon(DrawList& out, float size, IconShape shape) {
  const Rect square{{0, 0}, {size, size}};
  // The tile's corners are a fifth of its side, as launchers round theirs.
  const float radius = shape == IconShape::Tile ? size * 0.2f : 0;
  shapes::FillRoundedGradient(out, square, radius, theme::kBackdropTop, theme::kBackdropBottom);
  // The coin's edge reaches 0.48 of its square: at 0.62 of the side it stays 0.3 from
  // the middle, inside a launcher's circle (0.4) with room to spare.
  const float coin = size * (shape == IconShape::Tile ? 0.7f : 0.62f);
  const Rect coinSquare{{(size - coin) / 2, (size - coin) / 2}, {coin, coin}};
  PaintIcon(out, Icon::Coin, coinSquare, theme::kGold, theme::kGoldDeep);
}

}  // namespace khela
