#pragma once
// Line breaking and placement of a text run inside its rectangle. Measuring is left to
// the caller (the font), so the layout itself is plain arithmetic and testable alone.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/draw_list.h"
#include "platform/engine/math.h"

namespace khela {

struct TextLine {
  std::string text;
  float width = 0;
  Vec2 topLeft;  // screen pixels, filled by PlaceLines
};

using MeasureText = std::function<float(std::string_view)>;

// Splits `text` into lines: at every '\n', and when `wrap` is set, before a word that
// would run past `maxWidth`. A single word wider than `maxWidth` is broken between
// grapheme clusters (never inside a Bengali conjunct, a letter and its marks, or a UTF-8
// sequence). Trailing spaces of a broken line are dropped.
std::vector<TextLine> BreakLines(std::string_view text, float maxWidth, bool wrap, const MeasureText& measure);

// Sets each line's top-left corner inside `rect` (min = top-left) by the alignments.
// Lines that overflow the rectangle keep their places; clipping is the painter's job.
void PlaceLines(std::vector<TextLine>& lines, Rect rect, float lineHeight, TextAlign align, TextVAlign valign);

}  // namespace khela
