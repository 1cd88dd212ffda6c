/*
 * Keeps the settings file inside the data folder and carries the language across a sign-out wipe.
 */
#include "platform/storage/settings.h"

#include <filesystem>

#include "platform/engine/engine.h"

namespace khela {

Settings::Settings(Engine& engine) : Settings(engine.dataDir()) {}

Settings::Settings(const std::string& dataDir)
    : KeyValueStore((std::filesystem::path(dataDir) / kFileName).string(), "Settings") {}

void Settings::ClearForSignOut() {
  // Read before DeleteAll, which removes it; the flag keeps an unset language unset.
  bool hasLanguage = HasKey(kLanguageKey);
  std::string language = GetString(kLanguageKey);
  DeleteAll();
  if (hasLanguage) SetString(kLanguageKey, std::move(language));
}

}  // namespace khela
