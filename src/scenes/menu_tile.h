#pragma once
// A tile of the main menu's play grid: a big button with an icon over its caption.
#include <functional>

#include "scenes/ui_kit.h"

namespace khela {

Button& MenuTile(Engine& engine, GameObject& parent, const char* name, const char* caption, Icon icon,
                 ui_kit::ButtonKind kind, std::function<void()> onClick);

}  // namespace khela
