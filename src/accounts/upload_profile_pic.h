#pragma once
// UploadProfilePic: the picture step after registration. PickProfilePic opens the
// in-app picker at the "Users" quick link; the player opens folders and selects one or
// more image files (the first selected is used) and confirms with LoadPicked. The
// picture is cut to its largest centred square with a circular mask, previewed in
// croppedImageHolder (fitted into 400 x 400) with its size on croppedImageSize, kept as
// the local picture file and uploaded; when the upload has finished the main menu opens.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/media/image.h"

namespace khela {

class GameObject;
class RawImage;
class Text;

class UploadProfilePic : public Component {
 public:
  static constexpr int kPickerRows = 10;

  GameObject* PickerPanel = nullptr;
  Text* PickerPath = nullptr;
  Text* PickerMessage = nullptr;
  // kPickerRows buttons ("PickerEntry0" ...) with a Text child each.
  std::vector<GameObject*> PickerEntries;
  RawImage* croppedImageHolder = nullptr;
  Text* croppedImageSize = nullptr;
  // False on the main menu: the menu shows the new picture instead of opening itself.
  bool openMenuWhenDone = true;
  // Around the upload, with the cropped picture (raised only for a readable picture).
  Event<std::shared_ptr<const Image>> onUploadStart;
  Event<std::shared_ptr<const Image>> onUploadEnd;

  void PickProfilePic();
  void Users();
  void OpenFolder(const std::string& folder);
  void PickEntry(int row);
  void LoadPicked();
  void CancelPick();
  // Crops, previews, stores and uploads the picture file at `path`.
  void UsePicture(const std::string& path);

  const std::string& folder() const { return folder_; }
  const std::vector<std::string>& selected() const { return selected_; }

 private:
  Routine Upload();
  void Refresh();

  std::string folder_;
  std::vector<std::string> rows_;     // full paths shown on the entry buttons
  std::vector<bool> rowIsFolder_;
  std::vector<std::string> selected_;  // in the order the player picked them
  bool uploading_ = false;
  std::shared_ptr<const void> pending_;
};

}  // namespace khela
