#pragma once
// Text: a label. fontSize is in canvas units; the text is laid out inside the rectangle.
// `text` holds the English words; they are painted in the player's language
// (Language::Localize) unless `translate` is off (names, addresses, the player's own data).
#include <string>

#include "platform/ui/graphic.h"

namespace khela {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

TextAlign HorizontalOf(TextAnchor a);
TextVAlign VerticalOf(TextAnchor a);

class Text : public Graphic {
 public:
  Text() { color = Color::Black(); }
  explicit Text(std::string initial, float size = 40) : text(std::move(initial)), fontSize(size) { color = Color::Black(); }

  std::string text;
  float fontSize = 40;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;
  bool bold = false;
  bool display = false;  // set in the display face (titles); the interface face otherwise
  bool translate = true;
  // One line (wrap off) wider than the rectangle is set in a smaller size that fits it
  // (widths from TextMetrics); a line that fits keeps fontSize.
  bool shrinkToFit = false;

  void Paint(DrawList& out, const PaintContext& ctx) override;
};

}  // namespace khela
