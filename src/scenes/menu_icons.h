#pragma once
// The menu's own pictures, one for every play tile and bar button (none repeats): each
// drawn from vector shapes in two tones, a face colour and a darker shade under it, so
// it reads as a small lit object rather than a flat sign.
#include "platform/ui/graphic.h"

namespace khela {

enum class MenuIcon {
  Duel,           // two crossed swords
  PrivateRoom,    // a padlock
  BoardForCoins,  // the board's four yards with a coin on top
  BoardComputer,  // a robot's head
  BoardOnDevice,  // a phone showing a die
  BuyCoins,       // a stack of coins with a plus
  CashOut,        // a banknote with an arrow leaving it
  FreeCoins,      // a screen playing a video
  RewardWheel,    // a prize wheel on its stand
  Fortune,        // a gift box with a bow
};

class MenuIconWidget : public Graphic {
 public:
  MenuIconWidget() { raycastTarget = false; }
  explicit MenuIconWidget(MenuIcon i, Color face, Color shade) : icon(i), shade(shade) {
    color = face;
    raycastTarget = false;
  }

  MenuIcon icon = MenuIcon::Duel;
  Color shade;

  void Paint(DrawList& out, const PaintContext& ctx) override;
};

// Paints an icon into a square (screen pixels).
void PaintMenuIcon(DrawList& out, MenuIcon icon, Rect square, Color face, Color shade);

}  // namespace khela
