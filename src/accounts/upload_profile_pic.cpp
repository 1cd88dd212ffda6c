/*
 * Lets the player browse folders for a picture, choose the square to keep, and store and upload
 * the round cut. OpenFolder fills two parallel lists, rows_ and rowIsFolder_, and Refresh draws
 * the part of them that starts at top_ onto a fixed set of buttons. LoadPicked then either opens
 * the crop panel or goes through UsePicture with an automatic square; both ways end in UseSquare,
 * which starts Upload. While uploading_ is set, new picks and uploads are ignored. OnUpdate sends
 * input to one panel at a time, and both input handlers share dragging_ and dragLast_.
 */
#include "accounts/upload_profile_pic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "accounts/profile_picture.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/media/decode_image.h"
#include "platform/engine/input.h"
#include "platform/storage/settings.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace khela {
namespace fs = std::filesystem;

namespace {
// A null object counts as inactive, so a scene without one of the panels gets no input handling
// for it.
bool Active(const GameObject* o) { return o && o->activeInHierarchy(); }
}  // namespace

void UploadProfilePic::PickProfilePic() {
  if (uploading_) return;
  selected_.clear();
  if (PickerPanel) PickerPanel->SetActive(true);
  std::string last = engine().Get<Settings>().GetString(kFolderSetting);
  std::error_code ec;
  // With an error_code, is_directory reports false instead of throwing, so a stored folder that
  // has since been deleted or unmounted falls back to the quick link.
  OpenFolder(!last.empty() && fs::is_directory(last, ec) ? last : UsersQuickLink());
}

void UploadProfilePic::Users() { OpenFolder(UsersQuickLink()); }

void UploadProfilePic::Home() {
  const char* home = std::getenv("HOME");
  // An unset HOME and an empty one are treated alike.
  OpenFolder(home && *home ? home : UsersQuickLink());
}

void UploadProfilePic::GoToFolder() {
  std::string typed = PickerFolderField ? PickerFolderField->text() : std::string();
  std::error_code ec;
  // A scene without the folder field counts as empty input. On failure only the message changes;
  // the folder listed before stays open.
  if (typed.empty() || !fs::is_directory(typed, ec)) {
    if (PickerMessage) PickerMessage->text = "No such folder: " + typed;
    return;
  }
  // Relative input is resolved against the process's working directory and "." and ".." are folded
  // away, so that the parent row is worked out from the real path: "/data/a/../b" becomes
  // "/data/b", with the parent "/data".
  OpenFolder(fs::absolute(typed, ec).lexically_normal().string());
}

// Makes the folder current, remembers it in the settings and rebuilds the rows: parent first, then
// folders, then files. selected_ is left alone and holds full paths, so files picked in one folder
// stay picked while the player visits another.
void UploadProfilePic::OpenFolder(const std::string& folder) {
  folder_ = folder;
  engine().Get<Settings>().SetString(kFolderSetting, folder);
  // The scroll position belongs to the folder shown before and could lie past the end of this one.
  top_ = 0;
  if (PickerMessage) PickerMessage->text.clear();
  rows_.clear();
  rowIsFolder_.clear();
  fs::path here(folder);
  // The root is its own parent, so it gets no parent row.
  if (here.has_parent_path() && here.parent_path() != here) {
    rows_.push_back(here.parent_path().string());
    rowIsFolder_.push_back(true);
  }
  PickerListing listing = ListPickerFolder(folder);
  // Each push to rows_ needs its partner in rowIsFolder_, because both are read with the same
  // index.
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

void UploadProfilePic::ScrollBy(int rows) {
  // The furthest top row still fills all buttons: 25 rows on 10 buttons give 15, so a page down
  // from 12 stops at 15. A folder that fits gives 0 and cannot scroll.
  int last = std::max(0, static_cast<int>(rows_.size()) - static_cast<int>(PickerEntries.size()));
  int top = std::clamp(top_ + rows, 0, last);
  // At either end nothing moves, and the redraw is skipped.
  if (top == top_) return;
  top_ = top;
  Refresh();
}

// Works on the path text alone, without touching the disk. With the home folder "/home/u",
// "/home/u/a/b" becomes "Home › a › b", while "/mnt/x/y" becomes "x › y".
std::string UploadProfilePic::FolderHeading(const std::string& folder, const std::string& home) {
  const std::string sep = " \u203a ";
  fs::path f = fs::path(folder).lexically_normal(), h = fs::path(home).lexically_normal();
  std::string out;
  if (!home.empty()) {
    fs::path rel = f.lexically_relative(h);
    // A relative path that begins with ".." leaves the home folder, and an empty one means that no
    // relative path exists. The home folder itself gives ".", which adds no part after "Home".
    if (!rel.empty() && *rel.begin() != "..") {
      out = "Home";
      for (const fs::path& part : rel)
        if (part != "." && !part.empty()) out += sep + part.string();
      return out;
    }
  }
  std::vector<std::string> parts;
  for (const fs::path& part : f)
    if (part != "/" && !part.empty() && part != ".") parts.push_back(part.string());
  // Only the root, or an empty path, leaves no parts.
  if (parts.empty()) return "/";
  if (parts.size() >= 2) out = parts[parts.size() - 2] + sep;
  return out + parts.back();
}

// Returns the cached thumbnail or makes one. The cache goes by path alone, so a file that changes
// on disk keeps its old thumbnail until the cache is emptied.
std::shared_ptr<const Image> UploadProfilePic::Thumbnail(const std::string& path) {
  if (auto it = thumbnails_.find(path); it != thumbnails_.end()) return it->second;
  if (thumbnails_.size() >= 256) thumbnails_.clear();  // a long browse keeps memory bounded
  std::shared_ptr<const Image> made;
  std::error_code ec;
  uintmax_t size = fs::file_size(path, ec);
  // The size is checked before the file is opened, so an oversized file costs no read. On an error
  // file_size returns a huge value, hence the test of ec first.
  if (!ec && size > 0 && size <= kThumbnailMaxBytes) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Result<Image> picture = DecodeImage(bytes);
    if (picture.ok() && !picture.value().empty()) {
      // The centred square, sampled down to the thumbnail's side.
      const Image& full = picture.value();
      int side = std::min(full.width(), full.height());
      int x0 = (full.width() - side) / 2, y0 = (full.height() - side) / 2;
      auto small = std::make_shared<Image>(kThumbnailSide, kThumbnailSide);
      // Takes one source pixel per thumbnail pixel, without blending. For a 400 x 300 picture side
      // is 300 and x0 is 50, so column 95 reads 50 + 95 * 300 / 96 = 346. Multiplying before
      // dividing keeps the steps even in whole numbers.
      for (int y = 0; y < kThumbnailSide; ++y)
        for (int x = 0; x < kThumbnailSide; ++x)
          small->SetPixel(x, y, full.GetPixel(x0 + x * side / kThumbnailSide, y0 + y * side / kThumbnailSide));
      made = small;
    }
  }
  // Failures are stored too, as null, so an unreadable file is not read and decoded again at each
  // redraw.
  thumbnails_[path] = made;
  return made;
}

// Redraws heading, thumbnails and labels from the current state. It has to run after a change to
// the rows, top_ or selected_, since the buttons keep no state of their own.
void UploadProfilePic::Refresh() {
  if (PickerPath) {
    const char* home = std::getenv("HOME");
    PickerPath->text = FolderHeading(folder_, home ? home : "");
  }
  for (size_t i = 0; i < PickerThumbnails.size(); ++i) {
    RawImage* thumb = PickerThumbnails[i];
    if (!thumb) continue;
    // Button i shows row top_ + i. A null slot is skipped but still uses up its index, which keeps
    // thumbnails and buttons aligned.
    size_t at = static_cast<size_t>(top_) + i;
    std::shared_ptr<const Image> picture = at < rows_.size() && !rowIsFolder_[at] ? Thumbnail(rows_[at]) : nullptr;
    thumb->texture = picture;
    thumb->gameObject().SetActive(picture != nullptr);
  }
  for (size_t i = 0; i < PickerEntries.size(); ++i) {
    GameObject* entry = PickerEntries[i];
    if (!entry) continue;
    size_t at = static_cast<size_t>(top_) + i;
    bool used = at < rows_.size();
    entry->SetActive(used);
    if (!used) continue;
    Text* label = entry->GetComponentInChildren<Text>();
    if (!label) continue;
    std::string name = fs::path(rows_[at]).filename().string();
    // Row 0 is the parent only if its path matches; in the root, row 0 can be an ordinary folder
    // and keeps its name.
    if (at == 0 && rowIsFolder_[0] && fs::path(folder_).parent_path().string() == rows_[0]) name = "..";
    bool picked = std::find(selected_.begin(), selected_.end(), rows_[at]) != selected_.end();
    label->text = (rowIsFolder_[at] ? "[" + name + "]" : name) + (picked ? "  *" : "");
  }
  // Replaces the message only when the rows do not all fit. With top_ at 10, 10 buttons and 25
  // rows it reads "Entries 11 to 20 of 25".
  if (PickerMessage && rows_.size() > PickerEntries.size()) {
    size_t shownEnd = std::min(rows_.size(), static_cast<size_t>(top_) + PickerEntries.size());
    PickerMessage->text = "Entries " + std::to_string(top_ + 1) + " to " + std::to_string(shownEnd) + " of " +
                          std::to_string(rows_.size()) + ": scroll for more";
  }
}

void UploadProfilePic::PickEntry(int shown) {
  // The release that ends a drag of the list picks nothing.
  if (dragMoved_) return;
  int row = top_ + shown;
  if (shown < 0 || row < 0 || static_cast<size_t>(row) >= rows_.size()) return;
  if (rowIsFolder_[row]) {
    OpenFolder(rows_[row]);
    return;
  }
  // A second press on a file takes it out again; erasing keeps the order of the others.
  auto it = std::find(selected_.begin(), selected_.end(), rows_[row]);
  if (it == selected_.end()) selected_.push_back(rows_[row]);
  else selected_.erase(it);
  Refresh();
}

void UploadProfilePic::OnUpdate() {
  // The crop panel goes first because both handlers use the arrow and page keys.
  if (Active(CropPanel) && crop_) CropInput();
  else if (Active(PickerPanel)) ListInput();
}

void UploadProfilePic::ListInput() {
  Input& in = engine().input();
  // Keys, unless a field takes them (the folder field).
  bool typing = dynamic_cast<InputField*>(engine().Get<EventSystem>().selected()) != nullptr;
  const int page = static_cast<int>(PickerEntries.size());
  if (!typing) {
    if (in.KeyPressed(Key::Down)) ScrollBy(1);
    if (in.KeyPressed(Key::Up)) ScrollBy(-1);
    if (in.KeyPressed(Key::PageDown)) ScrollBy(page);
    if (in.KeyPressed(Key::PageUp)) ScrollBy(-page);
    // The whole row count overshoots on purpose; ScrollBy clamps it to the last page.
    if (in.KeyPressed(Key::End)) ScrollBy(static_cast<int>(rows_.size()));
    if (in.KeyPressed(Key::Home)) ScrollBy(-static_cast<int>(rows_.size()));
  }
  // The wheel and the drag need the list's place on screen, taken from its first and last buttons.
  // The keys above work without it.
  if (PickerEntries.empty() || !PickerEntries.front() || !PickerEntries.back()) return;
  Rect first = RectTransform::Of(*PickerEntries.front()).ScreenRect();
  Rect last = RectTransform::Of(*PickerEntries.back()).ScreenRect();
  Rect list{first.min, {first.size.x, last.min.y + last.size.y - first.min.y}};
  // Measured from button to button, so the gaps count as well: tops at 100 and 640 with 10 buttons
  // give 540 / 9 = 60 pixels a row.
  float rowPixels = page > 1 ? (last.min.y - first.min.y) / static_cast<float>(page - 1) : first.size.y;
  Vec2 p = in.PointerPosition();
  bool over = list.Contains(p);
  if (in.WheelDelta() != 0 && over) ScrollBy(-static_cast<int>(std::lround(in.WheelDelta())) * kWheelRows);
  if (in.PointerPressed()) {
    // Only a press that starts on the list can drag it, but the drag may then go on outside.
    dragging_ = over;
    dragMoved_ = false;
    dragLast_ = p;
    dragRest_ = 0;
  } else if (dragging_ && in.PointerHeld() && rowPixels > 0) {
    // Dragging up shows the entries further down, row by whole row.
    dragRest_ += dragLast_.y - p.y;
    dragLast_ = p;
    // Truncates towards zero in both directions, and the remainder waits in dragRest_: 130 pixels
    // at 60 a row scroll 2 rows and keep 10.
    int rows = static_cast<int>(dragRest_ / rowPixels);
    if (rows != 0) {
      dragRest_ -= static_cast<float>(rows) * rowPixels;
      ScrollBy(rows);
      dragMoved_ = true;
    }
  }
  if (!in.PointerHeld() && !in.PointerReleased()) dragging_ = false;
}

void UploadProfilePic::CropInput() {
  Input& in = engine().input();
  // A tenth of the square's present size, so the steps get finer as the square gets smaller.
  float step = crop_->size() / 10;
  if (in.KeyPressed(Key::Left)) CropMove(-step, 0);
  if (in.KeyPressed(Key::Right)) CropMove(step, 0);
  if (in.KeyPressed(Key::Up)) CropMove(0, -step);
  if (in.KeyPressed(Key::Down)) CropMove(0, step);
  if (in.KeyPressed(Key::PageUp)) CropZoom(1);
  if (in.KeyPressed(Key::PageDown)) CropZoom(-1);
  if (!CropPicture || !cropSource_) return;
  RectTransform& shown = RectTransform::Of(CropPicture->gameObject());
  Canvas* canvas = shown.canvas();
  Rect area = shown.ScreenRect();
  Vec2 p = in.PointerPosition();
  bool over = area.Contains(p);
  if (in.WheelDelta() != 0 && over) CropZoom(in.WheelDelta());
  if (in.PointerPressed()) {
    dragging_ = over;
    dragLast_ = p;
  } else if (dragging_ && in.PointerHeld() && canvas) {
    // Screen pixels to canvas units (y up) to picture pixels (y down).
    Vec2 now = canvas->ScreenToCanvas(p), before = canvas->ScreenToCanvas(dragLast_);
    dragLast_ = p;
    // Canvas units per picture pixel. A picture 1600 wide shown 800 wide gives 0.5, so a drag of
    // 20 units moves the square 40 pixels.
    float scale = shown.sizeDelta.x / static_cast<float>(cropSource_->width());
    if (scale > 0) CropMove((now.x - before.x) / scale, -(now.y - before.y) / scale);
  }
  if (!in.PointerHeld() && !in.PointerReleased()) dragging_ = false;
}

void UploadProfilePic::PlaceCropFrame() {
  if (!CropFrame || !CropPicture || !cropSource_ || !crop_) return;
  // Must stay the same scale that LoadPicked uses to size CropPicture, or the frame no longer
  // covers the pixels that will be cut.
  float scale = kCropBox / static_cast<float>(std::max(cropSource_->width(), cropSource_->height()));
  float side = crop_->size() * scale;
  // Placed by its centre from the picture's top left corner, with y negated because canvas y
  // points up. In a 1600 x 1200 picture, a 1200 square at x 200, y 0 has side 600 and centre {400,
  // -300}.
  RectTransform::Of(*CropFrame)
      .Place({0, 1}, {(crop_->x() * scale) + side / 2, -(crop_->y() * scale) - side / 2}, {side, side});
}

void UploadProfilePic::CropZoom(float steps) {
  if (!crop_) return;
  crop_->Zoom(steps);
  PlaceCropFrame();
}

void UploadProfilePic::CropMove(float dx, float dy) {
  if (!crop_) return;
  crop_->Move(dx, dy);
  PlaceCropFrame();
}

void UploadProfilePic::CropConfirm() {
  if (!crop_ || !cropSource_) return;
  Log::Debug("Picture cropped: true");
  CropRect square = crop_->rect();
  // This copy keeps the pixels alive for UseSquare after the members are reset. Resetting crop_
  // first also makes a second confirm do nothing.
  std::shared_ptr<const Image> source = cropSource_;
  crop_.reset();
  cropSource_.reset();
  if (CropPanel) CropPanel->SetActive(false);
  UseSquare(*source, square);
}

void UploadProfilePic::CropCancel() {
  if (!crop_) return;
  Log::Debug("Picture cropped: false");
  crop_.reset();
  cropSource_.reset();
  if (CropPanel) CropPanel->SetActive(false);
  if (PickerPanel) PickerPanel->SetActive(true);
  // selected_ was not touched, so the picker comes back with its marks in place.
  Refresh();
}

void UploadProfilePic::CancelPick() {
  Log::Debug("Picture picked: false");
  selected_.clear();
  if (PickerPanel) PickerPanel->SetActive(false);
}

void UploadProfilePic::LoadPicked() {
  if (selected_.empty()) {
    if (PickerMessage) PickerMessage->text = "Select a picture first";
    return;
  }
  Log::Debug("Picture picked: true");
  std::string first = FirstPicked(selected_);
  if (!CropPanel) {
    if (PickerPanel) PickerPanel->SetActive(false);
    UsePicture(first);
    return;
  }
  std::ifstream in(first, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Result<Image> picture = DecodeImage(bytes);
  // The picker is still open at this point, so a picture that fails to decode leaves the player
  // there with the message and the selection.
  if (!picture.ok()) {
    Log::Warning("Picture not read: " + picture.error().message);
    if (PickerMessage) PickerMessage->text = "This picture could not be read (PNG or JPEG pictures only)";
    return;
  }
  if (PickerPanel) PickerPanel->SetActive(false);
  cropSource_ = std::make_shared<Image>(std::move(picture.value()));
  crop_.emplace(cropSource_->width(), cropSource_->height());
  CropPanel->SetActive(true);
  if (CropPicture) {
    CropPicture->texture = cropSource_;
    // The longer side becomes kCropBox: 1600 x 1200 shows as 800 x 600, and a smaller picture is
    // enlarged.
    float scale = kCropBox / static_cast<float>(std::max(cropSource_->width(), cropSource_->height()));
    RectTransform::Of(CropPicture->gameObject()).sizeDelta = {cropSource_->width() * scale,
                                                               cropSource_->height() * scale};
  }
  PlaceCropFrame();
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
    // Hides the preview of an earlier picture, which would otherwise look like the result of this
    // one.
    if (croppedImageHolder) croppedImageHolder->gameObject().SetActive(false);
    if (croppedImageSize) croppedImageSize->gameObject().SetActive(false);
    return;
  }
  UseSquare(picture.value(), AutoSquare(picture->width(), picture->height()));
}

void UploadProfilePic::UseSquare(const Image& picture, CropRect square) {
  if (uploading_) return;
  auto cropped = std::make_shared<Image>(CropCircle(picture, square));
  if (croppedImageHolder) {
    croppedImageHolder->gameObject().SetActive(true);
    croppedImageHolder->texture = cropped;
    RectTransform::Of(croppedImageHolder->gameObject()).sizeDelta = CropPreviewSize(square.size, square.size);
  }
  if (croppedImageSize) {
    croppedImageSize->gameObject().SetActive(true);
    croppedImageSize->text = CropSizeText(square.size, square.size);
  }
  // Set before the event, so a listener that tries to start another pick or upload is ignored.
  // pending_ must be filled before the routine starts, because Upload takes its picture from
  // there.
  uploading_ = true;
  pending_ = cropped;
  onUploadStart.Raise(cropped);
  StartRoutine(Upload());
}

Routine UploadProfilePic::Upload() {
  // pending_ holds the Image that UseSquare stored, so the cast restores its true type. The local
  // pointer keeps the picture alive across the wait.
  auto picture = std::static_pointer_cast<const Image>(pending_);
  Task<Unit> upload = StoreProfilePicture(engine(), *picture);
  co_await Done(upload);
  // A failed upload is only logged; the end event and the menu follow as after a success.
  if (upload.IsFaulted()) Log::Warning("Failed to register task with " + upload.error().message);
  // Cleared before the event, so a listener may start the next pick at once.
  uploading_ = false;
  onUploadEnd.Raise(picture);
  if (openMenuWhenDone) engine().LoadScene(1);
}

}  // namespace khela
