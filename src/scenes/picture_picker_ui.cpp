/*
 * Builds two dialogs, a file picker and a crop box, as the face of one UploadProfilePic component.
 * The builder holds no logic: presses call the component's methods, and the component gets
 * pointers to the widgets it has to fill, move or show. Both dialogs hang under the parent and
 * start hidden, while the component lives on the host.
 */
#include "scenes/picture_picker_ui.h"

#include <string>

#include "accounts/upload_profile_pic.h"
#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layer.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/dismiss_control.h"
#include "scenes/ui_kit.h"

namespace khela {

using namespace ui_kit;

// The handlers capture the component by reference, so it must live as long as the buttons of both
// dialogs, even though host and parent may be different objects.
UploadProfilePic& BuildPicturePicker(Engine& engine, GameObject& host, GameObject& parent) {
  UploadProfilePic& step = host.AddComponent<UploadProfilePic>();
  constexpr float kRow = theme::kMinTouch, kRowStep = kRow + 4;
  const float listTop = -320;
  const float listHeight = UploadProfilePic::kPickerRows * kRowStep + 24;
  // The dialog grows with the row count: 320 above the list, the list itself, then 220 for the
  // message and the Load button. Load's lower edge is 206 below the footer line, which leaves 14
  // to the dialog's edge.
  const float height = -listTop + listHeight + 220;
  // The dialog's own callback and the dismiss control both go to CancelPick, so the component
  // hears of a cancel instead of the panel just vanishing.
  Layer& layer = Dialog(engine, parent, "PickerPanel", {1000, height}, {0, 0}, [&step] { step.CancelPick(); });
  GameObject& picker = layer.gameObject();
  Text& pickerTitle =
      Title(engine, picker, "PickerTitle", "Load Files and Folders", {0, -76}, {680, 100}, theme::kTypeTitle - 8);
  pickerTitle.wrap = false;
  pickerTitle.shrinkToFit = true;
  DismissControl(engine, picker, "CancelPick", [&step] { step.CancelPick(); });
  step.PickerPath = &Label(engine, picker, "PickerPath", "", theme::kTypeCaption, {0, -150}, {900, 50}, theme::kInkMuted);
  step.PickerPath->wrap = false;
  // Where to start: the quick links, or a folder typed in.
  const struct { const char* name; const char* caption; float x; void (UploadProfilePic::*go)(); } links[] = {
      {"Users", "Users", -390, &UploadProfilePic::Users}, {"HomeFolder", "Home", -195, &UploadProfilePic::Home}};
  // The member pointer is copied into the handler because the links array is gone once this
  // function returns, long before a press.
  for (const auto& link : links) {
    Button& b = ButtonWith(engine, picker, link.name, link.caption, {link.x, -240},
                           [&step, go = link.go] { (step.*go)(); }, {180, kRow}, ButtonKind::Secondary);
    Text& caption = *b.gameObject().GetComponentInChildren<Text>();
    caption.fontSize = theme::kTypeLabel;
    caption.wrap = false;
    caption.shrinkToFit = true;
  }
  InputField& folderField = Field(engine, picker, "PickerFolderField", "Folder...", {125, -240});
  // Fits the field into the row of controls: the Home button ends at -105, the field covers -75 to
  // 325, and Open starts at 335.
  RectTransform::Of(folderField.gameObject()).sizeDelta = {400, kRow};
  folderField.fontSize = theme::kTypeLabel;
  folderField.characterLimit = 0;
  step.PickerFolderField = &folderField;
  Button& open = ButtonWith(engine, picker, "GoToFolder", "Open", {410, -240}, [&step] { step.GoToFolder(); },
                            {150, kRow}, ButtonKind::Secondary);
  open.gameObject().GetComponentInChildren<Text>()->fontSize = theme::kTypeLabel;
  // The list of folders and files, in a sunken well.
  Panel(engine, picker, "PickerList", theme::kSurfaceSunken, {0.5f, 1},
                           {0, listTop - listHeight / 2 + 10}, {940, listHeight});
  // The rows are made once, in a fixed number. Each handler keeps its own copy of i, the row's
  // place in the list.
  for (int i = 0; i < UploadProfilePic::kPickerRows; ++i) {
    std::string name = "PickerEntry" + std::to_string(i);
    // Row 0 starts 2 below listTop and each next one kRowStep lower, a gap of 4. The well begins
    // 10 above listTop and ends 16 below the last row.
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
    // The inset leaves room for the thumbnail, 100 wide from kSpaceM on, also in rows where it is
    // hidden, so all names line up.
    RectTransform::Of(text.gameObject()).Stretch(theme::kSpaceL + 110, theme::kSpaceL, 0, 0);
    // The picture file's own picture at the row's left.
    GameObject& thumb = engine.CreateObject(("PickerThumb" + std::to_string(i)).c_str(), entry.gameObject());
    RectTransform::Of(thumb).Place({0, 0.5f}, {theme::kSpaceM + 50, 0}, {100, 100});
    RawImage& thumbImage = thumb.AddComponent<RawImage>();
    thumbImage.raycastTarget = false;
    thumb.SetActive(false);
    // Both lists grow once per pass, so index i means the same row in PickerThumbnails,
    // PickerEntries and PickEntry. Skipping a push for one row would shift those after it.
    step.PickerThumbnails.push_back(&thumbImage);
    step.PickerEntries.push_back(&entry.gameObject());
  }
  const float footer = listTop - listHeight;
  step.PickerMessage =
      &Label(engine, picker, "PickerMessage", "", theme::kTypeCaption, {0, footer - 40}, {940, 56}, kWarning);
  Button& load = ButtonWith(engine, picker, "LoadPicked", "Load", {0, footer - 140}, [&step] { step.LoadPicked(); },
                            {560, 132});
  SetDefaultButton(picker, load);
  step.PickerPanel = &picker;
  picker.SetActive(false);

  // The crop dialog: the picture fitted into a square box, the selected square over it.
  Layer& cropLayer = Dialog(engine, parent, "CropPanel", {1000, 1500}, {0, 0}, [&step] { step.CropCancel(); });
  GameObject& crop = cropLayer.gameObject();
  Title(engine, crop, "CropTitle", "Crop the picture", {0, -76}, {680, 100}, theme::kTypeTitle - 8);
  Label(engine, crop, "CropHint", "Drag the square, zoom with + and -", theme::kTypeCaption, {0, -150}, {900, 50},
        theme::kInkMuted);
  GameObject& shown = engine.CreateObject("CropPicture", crop);
  RectTransform::Of(shown).Place({0.5f, 1}, {0, -620}, {UploadProfilePic::kCropBox, UploadProfilePic::kCropBox});
  step.CropPicture = &shown.AddComponent<RawImage>();
  // A child of the picture anchored to its top left corner, so the frame's position counts from
  // the picture and not from the dialog.
  GameObject& frame = Panel(engine, shown, "CropFrame", Color::White().WithAlpha(0.25f), {0, 1}, {0, 0}, {100, 100});
  // Neither the frame nor its edge lines take touches, so a drag that starts on the square reaches
  // the picture under it.
  frame.GetComponent<ImageWidget>()->raycastTarget = false;
  const Color edge = Color::RGB8(0x1f, 0x6f, 0xd0);
  const struct { const char* name; Vec2 min, max; } edges[] = {
      {"CropFrameTop", {0, 1}, {1, 1}}, {"CropFrameBottom", {0, 0}, {1, 0}},
      {"CropFrameLeft", {0, 0}, {0, 1}}, {"CropFrameRight", {1, 0}, {1, 1}}};
  for (const auto& e : edges) {
    GameObject& line = engine.CreateObject(e.name, frame);
    RectTransform& r = RectTransform::Of(line);
    r.anchorMin = e.min;
    r.anchorMax = e.max;
    // The size is added to the span between the anchors. The top edge runs from {0, 1} to {1, 1}:
    // x differs, so 0 keeps it as wide as the frame, and y is equal, so it is 8 thick. The lines
    // thus follow the frame at any size.
    r.sizeDelta = {e.min.x == e.max.x ? 8.0f : 0.0f, e.min.y == e.max.y ? 8.0f : 0.0f};
    line.AddComponent<ImageWidget>(edge).raycastTarget = false;
  }
  step.CropFrame = &frame;
  ButtonWith(engine, crop, "ZoomOut", "-", {-120, -1130}, [&step] { step.CropZoom(-1); }, {200, kRow},
             ButtonKind::Secondary);
  ButtonWith(engine, crop, "ZoomIn", "+", {120, -1130}, [&step] { step.CropZoom(1); }, {200, kRow},
             ButtonKind::Secondary);
  Button& confirm = ButtonWith(engine, crop, "CropConfirm", "Crop", {0, -1340}, [&step] { step.CropConfirm(); },
                               {560, 132});
  DismissControl(engine, crop, "CropCancel", [&step] { step.CropCancel(); });
  SetDefaultButton(crop, confirm);
  // Nothing here shows either panel; the component does that through these pointers.
  step.CropPanel = &crop;
  crop.SetActive(false);
  return step;
}

}  // namespace khela
