#pragma once
// The kept sign-in on disk: one session token in a file readable by its owner only
// (mode 0600), written whole (temporary file, fsync, rename) so a crash leaves the old
// token or the new one, never half of one. The token is never logged.
#include <optional>
#include <string>

namespace khela {

class CredentialsFile {
 public:
  explicit CredentialsFile(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  // The stored token, or nullopt when there is none (or it is not a regular file).
  std::optional<std::string> Load() const;
  // Creates the folder if needed. False when the file could not be written.
  bool Store(const std::string& token) const;
  void Erase() const;

 private:
  std::string path_;
};

}  // namespace khela
