#pragma once
// The profile picture pipeline: which files the picker offers, the square crop with a
// circular mask, the preview size, and storing the result (the local picture file and
// the file store's {account id}/ProfilePic.png as "image/png").
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/media/image.h"
#include "platform/services/task.h"

namespace khela {

class Engine;

// What the picker offers: the "Images" filter, the excluded extensions and the quick
// link to the users' folder.
struct PickerRules {
  std::vector<std::string> imageExtensions{".jpg", ".png"};
  std::vector<std::string> excludedExtensions{".lnk", ".tmp", ".zip", ".rar", ".exe"};
  std::string defaultFilter = ".jpg";
};

// The files of `folder` the picker lists (regular files whose extension, in any letter
// case, is an image extension and not excluded), sorted by name; folders are listed
// apart so the player can open them.
struct PickerListing {
  std::vector<std::string> folders;
  std::vector<std::string> files;
};
PickerListing ListPickerFolder(const std::string& folder, const PickerRules& rules = {});
// The quick link "Users": "C:\Users" where it exists, else the home folder.
std::string UsersQuickLink();
// Several picked files: the first is used.
std::string FirstPicked(const std::vector<std::string>& picked);

struct CropRect {
  int x = 0, y = 0, size = 0;
};
// The crop dialog's automatic zoom: the largest centred square of the picture.
CropRect AutoSquare(int width, int height);
// The square cut out with everything outside its inscribed circle made transparent.
Image CropCircle(const Image& source, CropRect square);
// The preview holder's size: the crop's proportions fitted into a 400 x 400 box.
Vec2 CropPreviewSize(int cropWidth, int cropHeight);
std::string CropSizeText(int cropWidth, int cropHeight);

// Stores `picture` as the local picture file and uploads it as PNG to
// {account id}/ProfilePic.png. The task fails when nobody is signed in or the upload
// fails; the local file is written either way.
Task<Unit> StoreProfilePicture(Engine& engine, const Image& picture);

}  // namespace khela
