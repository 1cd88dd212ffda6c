/*
 * Turns a label into a draw-list text command: chooses the words, converts the size to pixels and
 * splits the anchor into its two alignments.
 */
#include "platform/ui/text.h"

#include "platform/engine/engine.h"
#include "platform/lang/language.h"
#include "platform/ui/text_metrics.h"

namespace khela {

TextAlign HorizontalOf(TextAnchor a) {
  // Anchors are declared in rows of three, so the remainder is the column and the quotient the
  // row: MiddleRight is 5, giving 2 (right) and 1 (middle).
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
  const std::string& shown = translate ? engine().Get<Language>().Localize(text) : text;
  float px = fontSize * ctx.scale;
  if (shrinkToFit && !wrap) {
    // Titles set their Bengali in a bold face: measure them bold too.
    float width = engine().Get<TextMetrics>().Width(shown, px, bold || display);
    // A 400 px line in a 300 px rectangle goes from 40 px to 30.
    if (width > ctx.screenRect.size.x && width > 0) px *= ctx.screenRect.size.x / width;
  }
  out.Text(shown, ctx.screenRect, px, color.WithAlpha(color.a * ctx.alpha), HorizontalOf(alignment),
           VerticalOf(alignment), wrap);
  // back() needs a non-empty list.
  if (!out.commands.empty()) {
    out.commands.back().bold = bold;
    out.commands.back().display = display;
  }
}

}  // namespace khela
