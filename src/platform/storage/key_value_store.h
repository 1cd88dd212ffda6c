#pragma once
// KeyValueStore: a small file of string and integer values by key, the common part of
// the save store and the stored settings.
//
// Every change (Set, DeleteKey) is written to the file before the call returns, through
// an atomic replace (see atomic_file.h): a player's coins and sign-in never wait for a
// flush someone forgot, and a crash leaves the file as it was after some complete
// change. Setting a key to the value it already holds writes nothing. A write that fails
// is logged as a warning and kept: the next change, or Save(), tries again.
//
// A key holds one type at a time; setting it with the other type replaces it. Reading a
// key that is missing, or holds the other type, gives the fallback. A missing file loads
// as empty (logged as a plain line: the first run has none); a file that cannot be read
// or parsed loads as empty with a warning, and is replaced by the next change.
// Main thread only.
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace khela {

class KeyValueStore {
 public:
  // `label` names the store in log lines ("Save store", "Settings").
  KeyValueStore(std::string filePath, std::string label);
  virtual ~KeyValueStore() = default;
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  void SetString(std::string_view key, std::string value);
  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  void SetInt(std::string_view key, int value);
  int GetInt(std::string_view key, int fallback = 0) const;
  void SetBool(std::string_view key, bool value) { SetInt(key, value ? 1 : 0); }
  bool GetBool(std::string_view key, bool fallback = false) const { return GetInt(key, fallback ? 1 : 0) != 0; }
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  // Forgets every key and deletes the file.
  void DeleteAll();
  // Writes the file if a change has not reached it yet. True when the file is up to date.
  bool Save();
  // Reads the file again, dropping anything not yet written.
  void Reload();

  std::vector<std::string> Keys() const;  // in key order
  const std::string& filePath() const { return path_; }
  bool unsaved() const { return unsaved_; }

 private:
  using Value = std::variant<std::string, int>;
  void Load();
  bool Write();

  std::string path_;
  std::string label_;
  std::map<std::string, Value, std::less<>> values_;
  bool unsaved_ = false;
};

}  // namespace khela
