#pragma once
// UploadProfilePic: the picture step after registration. PickProfilePic opens the
// in-app picker at the folder opened last (kept in the settings), else the "Users"
// quick link; the player can start elsewhere by the quick links or by typing a folder
// (GoToFolder). The list shows kPickerRows entries of the whole folder at a time and
// scrolls by the wheel, a vertical drag over it, and the Up, Down, PageUp, PageDown,
// Home and End keys. The player opens folders and selects one or more image files (the
// first selected is used) and confirms with LoadPicked.
//
// With a crop panel, the picture then opens in it with the largest centred square
// selected: the player drags the square (or moves it with the arrow keys), zooms it
// with the wheel, PageUp/PageDown or ZoomIn/ZoomOut, and confirms (CropConfirm) or
// cancels back to the picker (CropCancel). Without one the centred square is used.
// The square is cut with a circular mask, previewed in croppedImageHolder (fitted into
// 400 x 400) with its size on croppedImageSize, kept as the local picture file and
// uploaded; when the upload has finished the main menu opens.
#include <memory>
#include <optional>
#include <map>
#include <string>
#include <vector>

#include "accounts/crop_selection.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/media/image.h"

namespace khela {

class GameObject;
class InputField;
class RawImage;
class Text;

class UploadProfilePic : public Component {
 public:
  static constexpr int kPickerRows = 10;
  // The folder the picker opened last.
  static constexpr const char* kFolderSetting = "PickerFolder";
  // Rows one wheel notch scrolls.
  static constexpr int kWheelRows = 3;
  // The crop panel shows the picture fitted into a square of this many canvas units.
  static constexpr float kCropBox = 800;

  GameObject* PickerPanel = nullptr;
  Text* PickerPath = nullptr;
  Text* PickerMessage = nullptr;
  // kPickerRows buttons ("PickerEntry0" ...) with a Text child each.
  std::vector<GameObject*> PickerEntries;
  InputField* PickerFolderField = nullptr;  // a folder to open (GoToFolder)
  // One small picture per entry row (scene data, may be empty): a picture file's own
  // picture, shrunk; hidden for folders and files that are not pictures.
  std::vector<RawImage*> PickerThumbnails;
  static constexpr int kThumbnailSide = 96;
  // Files larger than this get no thumbnail (reading them would stall the list).
  static constexpr uintmax_t kThumbnailMaxBytes = 4 * 1024 * 1024;
  // The crop panel, the picture in it and the square's frame (a child of the picture).
  GameObject* CropPanel = nullptr;
  RawImage* CropPicture = nullptr;
  GameObject* CropFrame = nullptr;
  RawImage* croppedImageHolder = nullptr;
  Text* croppedImageSize = nullptr;
  // False on the main menu: the menu shows the new picture instead of opening itself.
  bool openMenuWhenDone = true;
  // Around the upload, with the cropped picture (raised only for a readable picture).
  Event<std::shared_ptr<const Image>> onUploadStart;
  Event<std::shared_ptr<const Image>> onUploadEnd;

  void PickProfilePic();
  void Users();
  void Home();
  void GoToFolder();
  void OpenFolder(const std::string& folder);
  // Shows the rows from `rows` further on (negative: back), within the folder.
  void ScrollBy(int rows);
  // `row`: the entry button's index; the entry it shows depends on the scroll.
  void PickEntry(int row);
  void LoadPicked();
  void CancelPick();
  void CropZoom(float steps);
  void CropMove(float dx, float dy);  // picture pixels
  void CropConfirm();
  void CropCancel();
  // Crops, previews, stores and uploads the picture file at `path`.
  void UsePicture(const std::string& path);

  const std::string& folder() const { return folder_; }
  // The folder as the picker's heading shows it: under the home folder "Home" and the
  // folders below it, elsewhere the last two folders, joined by " › " (no temporary or
  // system path shown in full).
  static std::string FolderHeading(const std::string& folder, const std::string& home);
  const std::vector<std::string>& selected() const { return selected_; }
  // The first folder entry shown, and how many the folder has (with "..").
  int top() const { return top_; }
  int entries() const { return static_cast<int>(rows_.size()); }
  // The crop square while the crop panel is open.
  const std::optional<CropSelection>& crop() const { return crop_; }

 protected:
  void OnUpdate() override;

 private:
  Routine Upload();
  void Refresh();
  void PlaceCropFrame();
  void UseSquare(const Image& picture, CropRect square);
  void ListInput();
  void CropInput();

  std::string folder_;
  std::shared_ptr<const Image> Thumbnail(const std::string& path);
  std::map<std::string, std::shared_ptr<const Image>> thumbnails_;  // by path; null: none
  std::vector<std::string> rows_;     // full paths shown on the entry buttons
  std::vector<bool> rowIsFolder_;
  std::vector<std::string> selected_;  // in the order the player picked them
  int top_ = 0;
  // A drag in progress: where the pointer was last frame (screen pixels), the rows'
  // pixels not yet scrolled, and whether it moved the list (then the release picks nothing).
  bool dragging_ = false;
  Vec2 dragLast_;
  float dragRest_ = 0;
  bool dragMoved_ = false;
  std::shared_ptr<const Image> cropSource_;
  std::optional<CropSelection> crop_;
  bool uploading_ = false;
  std::shared_ptr<const void> pending_;
};

}  // namespace khela
