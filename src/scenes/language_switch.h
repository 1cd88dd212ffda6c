#pragma once
// The language switch: one button per language, each captioned in its own language
// ("English", "বাংলা"); the chosen one is teal, the other quiet. A press switches
// at once and keeps the choice (Language::Set).
#include <optional>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/lang/language.h"

namespace khela {

class Button;
class Engine;
class GameObject;

class LanguageSwitch : public Component {
 public:
  Button* english = nullptr;
  Button* bangla = nullptr;

  void OnUpdate() override;

 private:
  std::optional<LanguageId> shown_;  // the language the buttons are styled for
};

// Builds the switch under `parent`, centred at `position` from the parent's anchor point
// `anchor` (by default the middle of its top edge).
LanguageSwitch& BuildLanguageSwitch(Engine& engine, GameObject& parent, Vec2 position, Vec2 anchor = {0.5f, 1});

}  // namespace khela
