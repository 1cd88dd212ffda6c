#pragma once
// The sound on/off control: a button whose caption follows the stored choice
// (SoundManager::Muted) and whose click flips it. Any screen may place one.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace khela {

class Button;
class Engine;
class GameObject;
class Text;

// Keeps a caption in step with the stored sound choice.
class SoundToggleCaption : public Component {
 public:
  Text* caption = nullptr;
  static constexpr const char* kOn = "Sound: on";
  static constexpr const char* kOff = "Sound: off";

 protected:
  void OnLateUpdate() override;
};

// A button named `name` under `parent` (a canvas object), `size` at `position` from the
// parent's `anchor`.
Button& SoundToggleButton(Engine& engine, GameObject& parent, const char* name, Vec2 anchor, Vec2 position,
                          Vec2 size, Color fill, float fontSize);

}  // namespace khela
