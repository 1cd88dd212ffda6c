#pragma once
// The main menu's play entries: the hero card (the duel: wide, breathing, a shimmer
// sweeping it) and the tiles of the grid under it (a picture beside the caption).
#include <functional>

#include "scenes/menu_icons.h"
#include "scenes/ui_kit.h"

namespace khela {

inline constexpr Vec2 kMenuTileSize = {480, 230};
inline constexpr Vec2 kHeroTileSize = {980, 380};

Button& MenuTile(Engine& engine, GameObject& parent, const char* name, const char* caption, MenuIcon icon,
                 ui_kit::ButtonKind kind, std::function<void()> onClick);

// The hero card, filling `parent` (a box of kHeroTileSize): the caption in the display
// face over a one-line hint, the picture at the left and a "Play now" chip.
Button& HeroTile(Engine& engine, GameObject& parent, const char* name, const char* caption, const char* hint,
                 MenuIcon icon, std::function<void()> onClick);

}  // namespace khela
