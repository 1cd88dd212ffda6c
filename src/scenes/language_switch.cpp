/*
 * Shows the current language on a pair of buttons and lets a press change it. A press only sets
 * the language; OnUpdate compares that with the last styled one and restyles both buttons, so a
 * change made elsewhere shows too.
 */
#include "scenes/language_switch.h"

#include "platform/engine/engine.h"
#include "platform/lang/language.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/theme.h"
#include "scenes/ui_kit.h"

namespace khela {

using namespace ui_kit;

namespace {

void Highlight(Button* button, bool chosen) {
  if (button) Style(*button, chosen ? ButtonKind::Secondary : ButtonKind::Quiet);
}

}  // namespace

void LanguageSwitch::OnUpdate() {
  LanguageId now = engine().Get<Language>().current();
  // shown_ starts empty, so the first call styles the buttons whatever the language is.
  if (shown_ && *shown_ == now) return;
  shown_ = now;
  Highlight(english, now == LanguageId::English);
  Highlight(bangla, now == LanguageId::Bangla);
}

namespace {
constexpr float kWidth = 230;
}  // namespace

LanguageSwitch& BuildLanguageSwitch(Engine& engine, GameObject& parent, Vec2 position, Vec2 anchor) {
  GameObject& root = engine.CreateObject("LanguageSwitch", parent);
  RectTransform::Of(root).Place(anchor, position, {2 * kWidth + theme::kSpaceS, theme::kMinTouch});
  LanguageSwitch& sw = root.AddComponent<LanguageSwitch>();
  Language& language = engine.Get<Language>();
  auto make = [&](const char* name, LanguageId id, float x) {
    Button& b = ButtonWith(engine, root, name, LanguageName(id), {x, 0}, [&language, id] { language.Set(id); },
                           {kWidth, theme::kMinTouch}, ButtonKind::Quiet);
    RectTransform::Of(b.gameObject()).Place({0.5f, 0.5f}, {x, 0}, {kWidth, theme::kMinTouch});
    // Each caption is the language's own name: never translated.
    if (Text* caption = b.gameObject().GetComponentInChildren<Text>()) {
      caption->translate = false;
      caption->fontSize = theme::kTypeLabel;
    }
    return &b;
  };
  // Centres lie kWidth + kSpaceS apart, which leaves a kSpaceS gap and puts the outer edges flush
  // with the root's.
  float half = (kWidth + theme::kSpaceS) / 2;
  sw.english = make("English", LanguageId::English, -half);
  sw.bangla = make("Bangla", LanguageId::Bangla, half);
  // Must follow both assignments: Highlight skips a null button, and shown_ would then block
  // restyling until the language changed.
  sw.OnUpdate();
  return sw;
}

}  // namespace khela
