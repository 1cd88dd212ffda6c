/*
 * Puts a player's saved values and picture files under one data folder. The values go through the
 * key-value base class; pictures are encoded as PNG and stored as separate files. The file methods
 * first pass their relative path through PathOf, and touch the disk only if it is accepted.
 */
#include "platform/storage/save_store.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/media/png.h"
#include "platform/storage/atomic_file.h"

namespace khela {
namespace {
std::string Join(const std::string& dir, const char* name) { return (std::filesystem::path(dir) / name).string(); }
}  // namespace

SaveStore::SaveStore(Engine& engine) : SaveStore(engine.dataDir()) {}

// The base is built before dataDir_, so Join reads the parameter before it is moved from.
SaveStore::SaveStore(std::string dataDir)
    : KeyValueStore(Join(dataDir, kFileName), "Save store"), dataDir_(std::move(dataDir)) {}

Result<std::string> SaveStore::PathOf(std::string_view relativePath) const {
  std::filesystem::path rel{std::string(relativePath)};
  // A NUL is refused because c_str() calls such as stat would stop there and use a shorter path
  // than the one checked.
  if (relativePath.empty() || relativePath.find('\0') != std::string_view::npos)
    return Error(kSaveBadPath, "empty file path");
  // Joining an absolute path with operator/ would discard the data folder.
  if (rel.has_root_path()) return Error(kSaveBadPath, "file path '" + rel.string() + "' is absolute");
  // Whole parts are compared: "a..b" passes, while "a/../b" is refused although it would stay
  // inside.
  for (const auto& part : rel)
    if (part == "..") return Error(kSaveBadPath, "file path '" + rel.string() + "' leaves the data folder");
  if (!rel.has_filename()) return Error(kSaveBadPath, "file path '" + rel.string() + "' names no file");
  return (std::filesystem::path(dataDir_) / rel).string();
}

bool SaveStore::SaveImage(std::string_view relativePath, const Image& image) {
  Result<std::string> path = PathOf(relativePath);
  if (!path.ok()) {
    Log::Warning("Save store: picture not saved: " + path.error().message);
    return false;
  }
  // Encoding comes first, so a picture that fails leaves no new folder behind.
  std::vector<uint8_t> png = EncodePng(image);
  if (png.empty()) {
    Log::Warning("Save store: picture for '" + std::string(relativePath) + "' could not be encoded");
    return false;
  }
  std::string err = MakeFolders(std::filesystem::path(path.value()).parent_path().string());
  if (err.empty())
    err = WriteFileAtomic(path.value(), std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  if (!err.empty()) {
    Log::Warning("Save store: " + err);
    return false;
  }
  return true;
}

Result<Image> SaveStore::LoadImage(std::string_view relativePath) const {
  Result<std::string> path = PathOf(relativePath);
  if (!path.ok()) return path.error();
  Result<std::vector<uint8_t>> bytes = ReadFileBytes(path.value());
  // Separate codes let a caller tell a picture that was never saved from a failed read.
  if (!bytes.ok())
    return Error(bytes.error().code == kFileMissing ? kSaveNoFile : kSaveIo, bytes.error().message);
  Result<Image> image = DecodePng(bytes.value());
  if (!image.ok()) return Error(kSaveBadImage, "'" + path.value() + "': " + image.error().message);
  return image;
}

bool SaveStore::FileExists(std::string_view relativePath) const {
  Result<std::string> path = PathOf(relativePath);
  struct stat st {};
  // A refused path or a folder gives false, without a log line.
  return path.ok() && ::stat(path.value().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SaveStore::DeleteFile(std::string_view relativePath) {
  Result<std::string> path = PathOf(relativePath);
  if (!path.ok()) {
    Log::Warning("Save store: file not deleted: " + path.error().message);
    return false;
  }
  // Deleting a file that is already gone counts as success.
  std::string err = RemoveFileDurably(path.value());
  if (!err.empty()) {
    Log::Warning("Save store: " + err);
    return false;
  }
  return true;
}

}  // namespace khela
