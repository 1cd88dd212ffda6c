#pragma once
// SaveStore: the app's local save file in the data folder (engine.dataDir()), with the
// player's identity and markers ("PlayerID", "PlayerName", "Loged", ...), and PNG
// pictures kept as files in the same folder ("Resources/ProfilePic.png").
//
// One per engine: engine.Get<SaveStore>(). Keys behave as KeyValueStore describes: each
// change is on disk when the call returns. Picture paths are relative to the data
// folder; a path that is absolute or climbs out with ".." is refused (logged, nothing
// written or read). Picture files are written atomically too. DeleteAll removes the key
// file only: pictures stay until DeleteFile. The engine's store uses the data folder the
// engine had when the store was first asked for.
#include <string>
#include <string_view>

#include "platform/media/image.h"
#include "platform/media/result.h"
#include "platform/storage/key_value_store.h"

namespace khela {

class Engine;

enum SaveStoreError { kSaveBadPath = 10, kSaveNoFile = 11, kSaveIo = 12, kSaveBadImage = 13 };

class SaveStore : public KeyValueStore {
 public:
  static constexpr const char* kFileName = "savestore.json";

  explicit SaveStore(Engine& engine);
  explicit SaveStore(std::string dataDir);

  const std::string& dataDir() const { return dataDir_; }

  // Writes the image as a PNG file, creating folders on the way. False on failure.
  bool SaveImage(std::string_view relativePath, const Image& image);
  Result<Image> LoadImage(std::string_view relativePath) const;
  bool FileExists(std::string_view relativePath) const;
  bool DeleteFile(std::string_view relativePath);
  // The full path of a file in the data folder, or an Error for a path that would leave it.
  Result<std::string> PathOf(std::string_view relativePath) const;

 private:
  std::string dataDir_;
};

}  // namespace khela
