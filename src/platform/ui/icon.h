#pragma once
// IconWidget: a small picture drawn from vector shapes in its colour, fitted into the
// largest square of its rectangle: coin, gear, back arrow, close cross, sound on / off,
// copy, person, play, refresh.
#include "platform/ui/graphic.h"

namespace khela {

enum class Icon { Coin, Gear, Back, Close, Sound, SoundOff, Copy, Person, Play, Refresh, Star };

class IconWidget : public Graphic {
 public:
  IconWidget() { raycastTarget = false; }
  explicit IconWidget(Icon i, Color c = Color::White()) : icon(i) {
    color = c;
    raycastTarget = false;
  }

  Icon icon = Icon::Coin;
  // A second colour where the icon has one (the coin's rim and mark).
  Color detail = Color::RGB8(0x8a, 0x55, 0x08);

  void Paint(DrawList& out, const PaintContext& ctx) override;
};

// Paints an icon into a square (screen pixels) without a widget.
void PaintIcon(DrawList& out, Icon icon, Rect square, Color color, Color detail);

}  // namespace khela
