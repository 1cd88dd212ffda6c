/*
 * Opens the settings file in the data folder and carries a few keys across the sign-out wipe.
 */
#include "platform/storage/settings.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"

namespace khela {

Settings::Settings(Engine& engine) : Settings(engine.dataDir()) {}

Settings::Settings(const std::string& dataDir)
    : KeyValueStore((std::filesystem::path(dataDir) / kFileName).string(), "Settings") {}

void Settings::ClearForSignOut() {
  // Copied out first, as DeleteAll removes these too; a key that was never set is skipped and
  // stays absent.
  std::vector<std::pair<const char*, std::string>> kept;
  for (const char* key : {kLanguageKey, kShownRequestResultsKey})
    if (HasKey(key)) kept.emplace_back(key, GetString(key));
  DeleteAll();
  for (auto& [key, value] : kept) SetString(key, std::move(value));
}

}  // namespace khela
