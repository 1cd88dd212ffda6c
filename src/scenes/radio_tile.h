#pragma once
// A tile for an either/or choice (a payment service): the whole tile is the toggle (so
// it takes a thumb anywhere on it), a ring at its left fills with a dot in the tile's
// accent colour and the tile's edge lights up while it is the chosen one. Tiles that
// share a ToggleGroup are a radio set.
#include "platform/engine/math.h"

namespace khela {

class Engine;
class GameObject;
class Text;
class Toggle;
class ToggleGroup;

namespace ui_kit {

// `position` from the parent's top centre; the caption (named name + "Label") sits right
// of the ring.
Toggle& RadioTile(Engine& engine, GameObject& parent, const char* name, const char* caption, Vec2 position, Vec2 size,
                  Color accent, ToggleGroup* group);

}  // namespace ui_kit
}  // namespace khela
