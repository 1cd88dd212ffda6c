#pragma once
// A choice chip: one of a set of options where exactly one is chosen (a ToggleGroup),
// as big as a touch target. The chosen chip is filled in the coin gold with the ink
// that reads on gold and a darker gold rim; the others lie in the sunken cream with a
// thin edge. An optional swatch (a colour's dot) sits before the caption. Both states
// keep their words above 4.5:1 against their fill.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace khela {

class Engine;
class GameObject;
class Text;
class Toggle;
class ToggleGroup;

namespace ui_kit {

// Keeps a chip's fill, rim and caption in step with whether it is chosen.
class ChipLook : public Component {
 public:
  Toggle* toggle = nullptr;
  Text* caption = nullptr;

  // The fill and the caption's ink of a chip in either state.
  static Color Fill(bool chosen);
  static Color Ink(bool chosen);

  void Apply();

 protected:
  void OnLateUpdate() override { Apply(); }
};

// A chip named `name` hanging from the parent's top centre at `position`, caption in a
// child "Text"; `swatch` (when not clear) paints a dot of that colour before it.
Toggle& Chip(Engine& engine, GameObject& parent, const char* name, const char* caption, Vec2 position, Vec2 size,
             ToggleGroup& group, bool on, Color swatch = Color::Clear());

}  // namespace ui_kit
}  // namespace khela
