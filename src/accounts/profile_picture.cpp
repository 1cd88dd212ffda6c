/*
 * Takes a profile picture from the picker's folder listing to storage. The listing and the crop
 * helpers work only on their arguments, apart from reading the file system, while
 * StoreProfilePicture uses the engine's save store and services. A crop square from AutoSquare can
 * go straight to CropCircle, whose image is then ready to be stored.
 */
#include "accounts/profile_picture.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "accounts/player_records.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/media/png.h"
#include "platform/services/auth.h"
#include "platform/services/cloud_file_store.h"
#include "platform/services/game_services.h"
#include "platform/services/service_error.h"
#include "platform/storage/save_store.h"

namespace khela {
namespace fs = std::filesystem;

namespace {
std::string Lower(std::string s) {
  // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
  // bytes, hence the cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
bool Contains(const std::vector<std::string>& list, const std::string& ext) {
  return std::find(list.begin(), list.end(), ext) != list.end();
}
}  // namespace

PickerListing ListPickerFolder(const std::string& folder, const PickerRules& rules) {
  PickerListing out;
  std::error_code ec;
  // The error-code overloads do not throw: a folder that cannot be opened gives an empty listing,
  // and an error midway ends the loop with the names found so far.
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code e2;
    const std::string name = it->path().filename().string();
    if (it->is_directory(e2)) {
      out.folders.push_back(name);
      continue;
    }
    if (!it->is_regular_file(e2)) continue;
    const std::string ext = Lower(it->path().extension().string());
    // Exclusion wins when an extension is in both lists.
    if (Contains(rules.excludedExtensions, ext) || !Contains(rules.imageExtensions, ext)) continue;
    out.files.push_back(name);
  }
  std::sort(out.folders.begin(), out.folders.end());
  std::sort(out.files.begin(), out.files.end());
  return out;
}

std::string UsersQuickLink() {
  std::error_code ec;
  if (fs::is_directory("C:\\Users", ec)) return "C:\\Users";
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) : fs::current_path(ec).string();
}

std::string FirstPicked(const std::vector<std::string>& picked) { return picked.empty() ? std::string() : picked.front(); }

CropRect AutoSquare(int width, int height) {
  int size = std::max(0, std::min(width, height));
  // A 400 x 300 picture gives size 300 at x 50, y 0; a zero or negative side gives size 0.
  return {(width - size) / 2, (height - size) / 2, size};
}

Image CropCircle(const Image& source, CropRect square) {
  Image out(square.size, square.size, Color::Clear());
  const double r = square.size / 2.0;
  for (int y = 0; y < square.size; ++y)
    for (int x = 0; x < square.size; ++x) {
      // Distances are measured from pixel centres. For size 4, r is 2 and the corner pixel lies at
      // (-1.5, -1.5): 4.5 is more than 4, so it stays transparent.
      const double dx = x + 0.5 - r, dy = y + 0.5 - r;
      if (dx * dx + dy * dy > r * r) continue;
      const int sx = square.x + x, sy = square.y + y;
      // A square that reaches past the picture leaves those pixels transparent instead of reading
      // outside the source.
      if (sx < 0 || sy < 0 || sx >= source.width() || sy >= source.height()) continue;
      out.SetPixel(x, y, source.GetPixel(sx, sy));
    }
  return out;
}

Vec2 CropPreviewSize(int cropWidth, int cropHeight) {
  if (cropWidth <= 0 || cropHeight <= 0) return {0, 0};
  // The cast comes before the division to avoid integer division: a 200 x 400 crop gives 200 x
  // 400, a 100 x 50 crop gives 400 x 200.
  if (cropHeight > cropWidth) return {static_cast<float>(cropWidth) / cropHeight * 400.0f, 400.0f};
  return {400.0f, static_cast<float>(cropHeight) / cropWidth * 400.0f};
}

std::string CropSizeText(int cropWidth, int cropHeight) {
  return "Image size: " + std::to_string(cropWidth) + ", " + std::to_string(cropHeight);
}

Task<Unit> StoreProfilePicture(Engine& engine, const Image& picture) {
  // Saved before the service and sign-in tests, so their early returns cannot skip the local copy.
  engine.Get<SaveStore>().SaveImage(kLocalPicturePath, picture);
  GameServices& services = engine.Get<GameServices>();
  if (!services.auth || !services.files) return Task<Unit>::FromError(Error(ServiceError::NotReady, "no file store"));
  auto user = services.auth->CurrentUser();
  if (!user || user->userId.empty())
    return Task<Unit>::FromError(Error(ServiceError::NotSignedIn, "nobody is signed in"));
  return services.files->Upload(user->userId + "/ProfilePic.png", EncodePng(picture), "image/png");
}

}  // namespace khela
