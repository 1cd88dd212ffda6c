/*
 * Builds a button that flips the stored mute flag, and a component that rewrites its caption from
 * that flag in each late update. The click handler never touches the text, so a change made
 * elsewhere reaches the caption the same way as a click does.
 */
#include "scenes/sound_toggle.h"

#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/sound_manager.h"

namespace khela {

void SoundToggleCaption::OnLateUpdate() {
  if (caption) caption->text = SoundManager::Muted(engine()) ? kOff : kOn;
}

Button& SoundToggleButton(Engine& engine, GameObject& parent, const char* name, Vec2 anchor, Vec2 position,
                          Vec2 size, Color fill, float fontSize) {
  GameObject& o = engine.CreateObject(name, parent);
  RectTransform::Of(o).Place(anchor, position, size);
  Button& b = o.AddComponent<Button>();
  b.colors.normal = fill;
  GameObject& label = engine.CreateObject("Text", o);
  RectTransform::Of(label).Place({0.5f, 0.5f}, {0, 0}, size);
  Text& t = label.AddComponent<Text>(SoundManager::Muted(engine) ? SoundToggleCaption::kOff : SoundToggleCaption::kOn,
                                     fontSize);
  t.color = Color::White();
  t.bold = true;
  t.raycastTarget = false;
  o.AddComponent<SoundToggleCaption>().caption = &t;
  // The handler outlives this call, so it keeps a pointer to the engine, which must outlive the
  // button.
  Engine* e = &engine;
  b.onClick.Add([e] { SoundManager::ToggleMuted(*e); });
  return b;
}

}  // namespace khela
