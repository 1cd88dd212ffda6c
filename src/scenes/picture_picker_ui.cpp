#include "scenes/picture_picker_ui.h"

#include <string>

#include "accounts/upload_profile_pic.h"
#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/layer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/ui_kit.h"

namespace khela {

using namespace ui_kit;

UploadProfilePic& BuildPicturePicker(Engine& engine, GameObject& host, GameObject& parent) {
  UploadProfilePic& step = host.AddComponent<UploadProfilePic>();
  constexpr float kRow = theme::kMinTouch, kRowStep = kRow + 4;
  const float listTop = -262;
  const float listHeight = UploadProfilePic::kPickerRows * kRowStep + 24;
  const float height = -listTop + listHeight + 220;
  Layer& layer = Dialog(engine, parent, "PickerPanel", {1000, height}, {0, 0}, [&step] { step.CancelPick(); });
  GameObject& picker = layer.gameObject();
  Title(engine, picker, "PickerTitle", "Load Files and Folders", {0, -76}, {760, 100}, theme::kTypeTitle - 8);
  GameObject& pathBox = Panel(engine, picker, "PickerPathBox", theme::kSurfaceSunken, {0.5f, 1}, {120, -190}, {700, 100});
  step.PickerPath = &Label(engine, pathBox, "PickerPath", "", theme::kTypeCaption, {0, -50}, {660, 90}, theme::kInkMuted);
  step.PickerPath->alignment = TextAnchor::MiddleLeft;
  step.PickerPath->wrap = false;
  Button& users = ButtonWith(engine, picker, "Users", "Users", {-345, -190}, [&step] { step.Users(); }, {220, kRow},
                             ButtonKind::Secondary);
  users.gameObject().GetComponentInChildren<Text>()->fontSize = theme::kTypeLabel;
  IconButton(engine, picker, "CloseIcon", Icon::Close, {420, -76}, [&step] { step.CancelPick(); }, {0.5f, 1},
             theme::kMinTouch, ButtonKind::Quiet);
  // The list of folders and files, in a sunken well.
  Panel(engine, picker, "PickerList", theme::kSurfaceSunken, {0.5f, 1},
                           {0, listTop - listHeight / 2 + 10}, {940, listHeight});
  for (int i = 0; i < UploadProfilePic::kPickerRows; ++i) {
    std::string name = "PickerEntry" + std::to_string(i);
    Button& entry = ButtonWith(engine, picker, name.c_str(), "", {0, listTop - kRow / 2 - 2 - kRowStep * i},
                               [&step, i] { step.PickEntry(i); }, {900, kRow}, ButtonKind::Quiet);
    entry.colors.normal = theme::kFieldFill;
    entry.colors.pressed = theme::kGoldLight;
    entry.style.shadow = 0;
    entry.style.gradient = 0;
    entry.style.cornerRadius = theme::kRadiusS;
    Text& text = *entry.gameObject().GetComponentInChildren<Text>();
    text.alignment = TextAnchor::MiddleLeft;
    text.bold = false;
    text.wrap = false;
    text.fontSize = theme::kTypeLabel;
    RectTransform::Of(text.gameObject()).Stretch(theme::kSpaceL, theme::kSpaceL, 0, 0);
    step.PickerEntries.push_back(&entry.gameObject());
  }
  const float footer = listTop - listHeight;
  step.PickerMessage =
      &Label(engine, picker, "PickerMessage", "", theme::kTypeCaption, {0, footer - 40}, {940, 56}, kWarning);
  Button& load = ButtonWith(engine, picker, "LoadPicked", "Load", {-240, footer - 140}, [&step] { step.LoadPicked(); },
                            {440, 132});
  ButtonWith(engine, picker, "CancelPick", "Cancel", {240, footer - 140}, [&step] { step.CancelPick(); }, {440, 132},
             ButtonKind::Quiet);
  SetDefaultButton(picker, load);
  step.PickerPanel = &picker;
  picker.SetActive(false);
  return step;
}

}  // namespace khela
