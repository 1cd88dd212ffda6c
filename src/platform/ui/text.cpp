#include "platform/ui/text.h"

namespace khela {

TextAlign HorizontalOf(TextAnchor a) {
  switch (static_cast<int>(a) % 3) {
    case 0: return TextAlign::Left;
    case 1: return TextAlign::Center;
    default: return TextAlign::Right;
  }
}

TextVAlign VerticalOf(TextAnchor a) {
  switch (static_cast<int>(a) / 3) {
    case 0: return TextVAlign::Top;
    case 1: return TextVAlign::Middle;
    default: return TextVAlign::Bottom;
  }
}

void Text::Paint(DrawList& out, const PaintContext& ctx) {
  if (text.empty()) return;
  out.Text(text, ctx.screenRect, fontSize * ctx.scale, color.WithAlpha(color.a * ctx.alpha), HorizontalOf(alignment),
           VerticalOf(alignment), wrap);
  if (!out.commands.empty()) {
    out.commands.back().bold = bold;
    out.commands.back().display = display;
  }
}

}  // namespace khela
