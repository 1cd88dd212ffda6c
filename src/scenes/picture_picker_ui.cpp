#include "scenes/picture_picker_ui.h"

#include <string>

#include "accounts/upload_profile_pic.h"
#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "scenes/ui_kit.h"

namespace khela {

using namespace ui_kit;

UploadProfilePic& BuildPicturePicker(Engine& engine, GameObject& host, GameObject& parent) {
  UploadProfilePic& step = host.AddComponent<UploadProfilePic>();
  GameObject& picker = Panel(engine, parent, "PickerPanel", Color::White(), {0.5f, 0.5f}, {0, -40}, {1000, 1500});
  Label(engine, picker, "PickerTitle", "Load Files and Folders", 52, {0, -60}, {960, 80}).bold = true;
  step.PickerPath = &Label(engine, picker, "PickerPath", "", 30, {0, -130}, {960, 50});
  step.PickerMessage = &Label(engine, picker, "PickerMessage", "", 30, {0, -1270}, {960, 50}, kWarning);
  ButtonWith(engine, picker, "Users", "Users", {-330, -210}, [&step] { step.Users(); }, {260, 80});
  for (int i = 0; i < UploadProfilePic::kPickerRows; ++i) {
    std::string name = "PickerEntry" + std::to_string(i);
    Button& entry = ButtonWith(engine, picker, name.c_str(), "", {0, -310.0f - 92.0f * i}, [&step, i] { step.PickEntry(i); },
                               {900, 84});
    entry.colors.normal = Color::RGB8(0xee, 0xea, 0xdf);
    entry.gameObject().GetComponentInChildren<Text>()->color = kInk;
    step.PickerEntries.push_back(&entry.gameObject());
  }
  ButtonWith(engine, picker, "LoadPicked", "Load", {-230, -1380}, [&step] { step.LoadPicked(); }, {400, 100});
  ButtonWith(engine, picker, "CancelPick", "Cancel", {230, -1380}, [&step] { step.CancelPick(); }, {400, 100});
  step.PickerPanel = &picker;
  picker.SetActive(false);
  return step;
}

}  // namespace khela
