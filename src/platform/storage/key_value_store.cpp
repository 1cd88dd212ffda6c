/*
 * Keeps a map of values in memory and mirrors it in one JSON file. Construction loads the map,
 * reads are answered from it alone, and a change updates the map first and then rewrites the whole
 * file. The unsaved flag links the two: a failed write sets it, and while it is set, setting an
 * equal value writes again instead of returning early.
 */
#include "platform/storage/key_value_store.h"

#include <nlohmann/json.hpp>

#include <filesystem>

#include "platform/log/log.h"
#include "platform/storage/atomic_file.h"

namespace khela {
namespace {
// The file: {"format":"khela-store","version":1,"values":{"key":"text" or integer,...}}
constexpr const char* kFormat = "khela-store";
// Load accepts this exact number, so raising it makes existing files load as empty unless Load
// also learns the older layout.
constexpr int kVersion = 1;
}  // namespace

KeyValueStore::KeyValueStore(std::string filePath, std::string label)
    : path_(std::move(filePath)), label_(std::move(label)) {
  Load();
}

void KeyValueStore::Load() {
  values_.clear();
  // Stays false even when the load below fails, so Save() alone does not overwrite a file that
  // could not be read; a change does.
  unsaved_ = false;
  Result<std::string> text = ReadWholeFile(path_);
  if (!text.ok()) {
    if (text.error().code == kFileMissing)
      // Every first run and every fresh folder: a trace line, not news.
      Log::Debug(label_ + ": no file at '" + path_ + "' yet, starting empty");
    else
      Log::Warning(label_ + ": " + text.error().message + "; starting empty");
    return;
  }
  // With exceptions off, bad text yields a discarded value. It is not an object, so the lookups
  // below give null and the file counts as corrupt.
  nlohmann::json doc = nlohmann::json::parse(text.value(), nullptr, false);
  // Checked member by member: nlohmann's value() throws on a mistyped member.
  auto member = [&doc](const char* name) -> const nlohmann::json* {
    if (!doc.is_object()) return nullptr;
    auto it = doc.find(name);
    return it != doc.end() ? &*it : nullptr;
  };
  const nlohmann::json* format = member("format");
  const nlohmann::json* version = member("version");
  const nlohmann::json* values = member("values");
  if (!format || *format != kFormat || !version || *version != kVersion || !values || !values->is_object())
    values = nullptr;
  if (!values) {
    Log::Warning(label_ + ": '" + path_ + "' is corrupt; starting empty");
    return;
  }
  for (auto it = values->begin(); it != values->end(); ++it) {
    if (it->is_string()) {
      values_.emplace(it.key(), it->get<std::string>());
    } else if (it->is_number_integer() && it->get<int64_t>() >= INT32_MIN && it->get<int64_t>() <= INT32_MAX) {
      values_.emplace(it.key(), static_cast<int>(it->get<int64_t>()));
    } else {
      // A bad value costs its own key, not the store. The next write drops it from the file too,
      // since Write puts out just what is in the map.
      Log::Warning(label_ + ": '" + path_ + "' has a bad value under '" + it.key() + "'; it is skipped");
    }
  }
}

void KeyValueStore::Reload() { Load(); }

bool KeyValueStore::Write() {
  nlohmann::json values = nlohmann::json::object();
  for (const auto& [key, value] : values_) {
    if (const auto* s = std::get_if<std::string>(&value))
      values[key] = *s;
    else
      values[key] = std::get<int>(value);
  }
  nlohmann::json doc = {{"format", kFormat}, {"version", kVersion}, {"values", std::move(values)}};
  // Text that is not valid UTF-8 is stored with replacement characters rather than refused.
  std::string text = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string err = MakeFolders(std::filesystem::path(path_).parent_path().string());
  if (err.empty()) err = WriteFileAtomic(path_, text);
  if (!err.empty()) {
    Log::Warning(label_ + ": " + err);
    // The map keeps the change, so reads already give the new value although the file lacks it.
    unsaved_ = true;
    return false;
  }
  unsaved_ = false;
  return true;
}

void KeyValueStore::SetString(std::string_view key, std::string value) {
  auto it = values_.find(key);
  if (it != values_.end() && !unsaved_) {
    // get_if gives null for the other type, so replacing the integer 1 with the text "1" is not
    // taken for an unchanged value.
    if (const auto* s = std::get_if<std::string>(&it->second); s && *s == value) return;
  }
  if (it != values_.end())
    it->second = std::move(value);
  else
    values_.emplace(std::string(key), std::move(value));
  Write();
}

// A stored empty string is returned as it is; it does not trigger the fallback.
std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it != values_.end())
    if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::string(fallback);
}

void KeyValueStore::SetInt(std::string_view key, int value) {
  auto it = values_.find(key);
  if (it != values_.end() && !unsaved_) {
    if (const auto* v = std::get_if<int>(&it->second); v && *v == value) return;
  }
  if (it != values_.end())
    it->second = value;
  else
    values_.emplace(std::string(key), value);
  Write();
}

int KeyValueStore::GetInt(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  if (it != values_.end())
    if (const auto* v = std::get_if<int>(&it->second)) return *v;
  return fallback;
}

// True for either type, so GetInt may still give its fallback for a key that is present.
bool KeyValueStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void KeyValueStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  Write();
}

void KeyValueStore::DeleteAll() {
  // Cleared before the removal, so that the Write after a failed removal stores an empty set.
  values_.clear();
  std::string err = RemoveFileDurably(path_);
  if (!err.empty()) {
    // The keys must not come back on the next start: leave an empty store instead.
    Log::Warning(label_ + ": " + err);
    Write();
    return;
  }
  // A missing file loads as empty, which now matches the map, so an earlier failed write no longer
  // matters.
  unsaved_ = false;
}

bool KeyValueStore::Save() { return !unsaved_ || Write(); }

// The names are copies, so a caller may delete keys while going through them.
std::vector<std::string> KeyValueStore::Keys() const {
  std::vector<std::string> out;
  for (const auto& [key, value] : values_) out.push_back(key);
  return out;
}

}  // namespace khela
