#pragma once
// Uploaded files (bytes and content type) kept in the database file, each with
// an unguessable download token that changes on every upload.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace khela {

class Database;
class SecureRandom;

struct StoredFile {
  std::string content_type;
  std::string bytes;
};

class FileStore {
 public:
  static constexpr std::size_t kMaxFileBytes = 2 * 1024 * 1024;
  // All files whose path starts with one key ("{id}/...") together.
  static constexpr std::size_t kMaxOwnerBytes = 8 * 1024 * 1024;

  FileStore(Database& db, SecureRandom& random, std::string public_url);

  // `path` is already checked against the rules. Returns {"path","size","url"}.
  nlohmann::json Upload(std::string_view path, std::string_view content_type, std::string_view bytes,
                        std::int64_t now_ms);
  // The download address, or nullopt when no file is stored there.
  std::optional<std::string> Url(std::string_view path);
  // The file when `token` is its current download token.
  std::optional<StoredFile> Fetch(std::string_view path, std::string_view token);

 private:
  std::string MakeUrl(std::string_view path, std::string_view token) const;
  Database& db_;
  SecureRandom& random_;
  std::string public_url_;
};

// Percent-encodes each key of a "/"-joined path for use in a URL.
std::string EncodePathForUrl(std::string_view path);

}  // namespace khela
