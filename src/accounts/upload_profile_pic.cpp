#include "accounts/upload_profile_pic.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "accounts/profile_picture.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/media/decode_image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace khela {
namespace fs = std::filesystem;

void UploadProfilePic::PickProfilePic() {
  if (uploading_) return;
  selected_.clear();
  if (PickerPanel) PickerPanel->SetActive(true);
  OpenFolder(UsersQuickLink());
}

void UploadProfilePic::Users() { OpenFolder(UsersQuickLink()); }

void UploadProfilePic::OpenFolder(const std::string& folder) {
  folder_ = folder;
  rows_.clear();
  rowIsFolder_.clear();
  fs::path here(folder);
  if (here.has_parent_path() && here.parent_path() != here) {
    rows_.push_back(here.parent_path().string());
    rowIsFolder_.push_back(true);
  }
  PickerListing listing = ListPickerFolder(folder);
  for (const std::string& f : listing.folders) {
    rows_.push_back((here / f).string());
    rowIsFolder_.push_back(true);
  }
  for (const std::string& f : listing.files) {
    rows_.push_back((here / f).string());
    rowIsFolder_.push_back(false);
  }
  Refresh();
}

void UploadProfilePic::Refresh() {
  if (PickerPath) PickerPath->text = folder_;
  for (size_t i = 0; i < PickerEntries.size(); ++i) {
    GameObject* entry = PickerEntries[i];
    if (!entry) continue;
    bool used = i < rows_.size();
    entry->SetActive(used);
    if (!used) continue;
    Text* label = entry->GetComponentInChildren<Text>();
    if (!label) continue;
    std::string name = fs::path(rows_[i]).filename().string();
    if (i == 0 && rowIsFolder_[0] && fs::path(folder_).parent_path().string() == rows_[0]) name = "..";
    bool picked = std::find(selected_.begin(), selected_.end(), rows_[i]) != selected_.end();
    label->text = (rowIsFolder_[i] ? "[" + name + "]" : name) + (picked ? "  *" : "");
  }
  if (PickerMessage && rows_.size() > PickerEntries.size())
    PickerMessage->text = "Showing the first " + std::to_string(PickerEntries.size()) + " entries";
}

void UploadProfilePic::PickEntry(int row) {
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return;
  if (rowIsFolder_[row]) {
    OpenFolder(rows_[row]);
    return;
  }
  auto it = std::find(selected_.begin(), selected_.end(), rows_[row]);
  if (it == selected_.end()) selected_.push_back(rows_[row]);
  else selected_.erase(it);
  Refresh();
}

void UploadProfilePic::CancelPick() {
  Log::Info("Picture picked: false");
  selected_.clear();
  if (PickerPanel) PickerPanel->SetActive(false);
}

void UploadProfilePic::LoadPicked() {
  if (selected_.empty()) {
    if (PickerMessage) PickerMessage->text = "Select a picture first";
    return;
  }
  Log::Info("Picture picked: true");
  for (const std::string& p : selected_) Log::Info(p);
  std::string first = FirstPicked(selected_);
  if (PickerPanel) PickerPanel->SetActive(false);
  UsePicture(first);
}

void UploadProfilePic::UsePicture(const std::string& path) {
  if (uploading_) return;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // PNG and JPEG pictures are read by their content, whatever the file's extension says.
  Result<Image> picture = DecodeImage(bytes);
  if (!picture.ok()) {
    Log::Warning("Picture not read: " + picture.error().message);
    if (PickerMessage) PickerMessage->text = "This picture could not be read (PNG or JPEG pictures only)";
    if (croppedImageHolder) croppedImageHolder->gameObject().SetActive(false);
    if (croppedImageSize) croppedImageSize->gameObject().SetActive(false);
    return;
  }
  CropRect square = AutoSquare(picture->width(), picture->height());
  auto cropped = std::make_shared<Image>(CropCircle(picture.value(), square));
  if (croppedImageHolder) {
    croppedImageHolder->gameObject().SetActive(true);
    croppedImageHolder->texture = cropped;
    RectTransform::Of(croppedImageHolder->gameObject()).sizeDelta = CropPreviewSize(square.size, square.size);
  }
  if (croppedImageSize) {
    croppedImageSize->gameObject().SetActive(true);
    croppedImageSize->text = CropSizeText(square.size, square.size);
  }
  uploading_ = true;
  pending_ = cropped;
  onUploadStart.Raise(cropped);
  StartRoutine(Upload());
}

Routine UploadProfilePic::Upload() {
  auto picture = std::static_pointer_cast<const Image>(pending_);
  Task<Unit> upload = StoreProfilePicture(engine(), *picture);
  co_await Done(upload);
  if (upload.IsFaulted()) Log::Warning("Failed to register task with " + upload.error().message);
  uploading_ = false;
  onUploadEnd.Raise(picture);
  if (openMenuWhenDone) engine().LoadScene(1);
}

}  // namespace khela
