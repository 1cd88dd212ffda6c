/*
 * Builds the settings dialog once, hidden, beside a gear on the same canvas that shows it again.
 * Opening and closing only switch the panel's active state, so its controls are kept between
 * visits. A press on the sound button changes the choice held by SoundManager and touches no
 * widget; the components added to that button carry the new state to its caption and icon.
 */
#include "scenes/menu_settings.h"

#include "accounts/log_out.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/layer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/admin_scene.h"
#include "scenes/dismiss_control.h"
#include "scenes/language_switch.h"
#include "scenes/sound_toggle.h"
#include "scenes/ui_kit.h"
#include "shell/sound_manager.h"

namespace khela {

using namespace ui_kit;

namespace {

// Keeps the sound switch's icon in step with the stored choice (the caption follows
// through SoundToggleCaption).
class SoundIcon : public Component {
 public:
  IconWidget* icon = nullptr;

 protected:
  // Polled rather than told, so a change of the mute made anywhere else reaches the icon too.
  void OnLateUpdate() override {
    if (icon) icon->icon = SoundManager::Muted(engine()) ? Icon::SoundOff : Icon::Sound;
  }
};

constexpr float kWidth = 920, kHeight = 1000;

// The label is 800 wide (920 - 120) and centred, so its left-aligned text starts 60 in from the
// panel's edge.
Text& RowLabel(Engine& e, GameObject& panel, const char* name, const char* text, float y) {
  Text& label = Label(e, panel, name, text, theme::kTypeLabel, {0, y}, {kWidth - 120, 50}, theme::kInkMuted);
  label.alignment = TextAnchor::MiddleLeft;
  label.bold = true;
  return label;
}

}  // namespace

Layer& BuildMenuSettings(Engine& engine, GameObject& canvas) {
  Layer& layer = Dialog(engine, canvas, "SettingsPanel", {kWidth, kHeight});
  GameObject& panel = layer.gameObject();
  Title(engine, panel, "SettingsTitle", "Settings", {0, -80}, {600, 100});
  DismissControl(engine, panel, "CloseSettings", [&panel] { panel.SetActive(false); });

  RowLabel(engine, panel, "LanguageLabel", "Language", -190);
  BuildLanguageSwitch(engine, panel, {0, -300});

  RowLabel(engine, panel, "SoundLabel", "Sound", -420);
  Button& sound = ButtonWith(engine, panel, "MuteSound",
                             SoundManager::Muted(engine) ? SoundToggleCaption::kOff : SoundToggleCaption::kOn,
                             {0, -480}, [&engine] { SoundManager::ToggleMuted(engine); }, {476, theme::kMinTouch},
                             ButtonKind::Quiet);
  Text& caption = *sound.gameObject().GetComponentInChildren<Text>();
  // The left inset keeps the caption clear of the icon, which is 64 wide and centred 70 from the
  // left edge, so it covers 38 to 102.
  RectTransform::Of(caption.gameObject()).Stretch(theme::kMinTouch, theme::kSpaceS, 0, 0);
  sound.gameObject().AddComponent<SoundToggleCaption>().caption = &caption;
  IconWidget& icon = IconAt(engine, sound.gameObject(), "MuteSoundIcon", Icon::Sound, {70, 0}, 64, theme::kInk,
                            {0, 0.5f});
  sound.gameObject().AddComponent<SoundIcon>().icon = &icon;

  ButtonWith(engine, panel, "AdminConsole", "Admin console", {0, -680},
             [&engine] { engine.LoadScene(kAdminSceneIndex); }, {640, theme::kMinTouch}, ButtonKind::Quiet);
  // LogOut is looked up at the press, not while building; with none in the scene the press does
  // nothing.
  ButtonWith(engine, panel, "LogOUT", "Sign out", {0, -840}, [&engine] {
    if (LogOut* logOut = engine.FindComponent<LogOut>()) logOut->LogOUT();
  }, {640, 132}, ButtonKind::Destructive);
  panel.SetActive(false);

  // Left of the balance pill (390 wide, 20 in from the right edge), right of the shell's name and id.
  IconButton(engine, canvas, "SettingsButton", Icon::Gear, {1080 - 410 - theme::kSpaceM - theme::kMinTouch / 2, -90}, [&panel] {
    // The gear hangs on the canvas, not the panel, so it stays pressable while the panel is
    // inactive.
    panel.SetActive(true);
  }, {0, 1}, theme::kMinTouch, ButtonKind::Primary);
  return layer;
}

}  // namespace khela
