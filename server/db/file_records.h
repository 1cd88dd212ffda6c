#pragma once
// Uploaded files as the store keeps them, inside one transaction (DbTxn::files):
// bytes, content type and the current download token, by path.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace khela {

struct FileRow {
  std::string content_type;
  std::string token;
  std::string bytes;
};

class FileRecords {
 public:
  virtual ~FileRecords() = default;
  // Bytes of every file whose path starts with "{owner}/", the one at `except` left out.
  virtual std::int64_t BytesUnder(std::string_view owner, std::string_view except) = 0;
  // Stores the file at `path`, replacing the one there.
  virtual void Put(std::string_view path, const FileRow& file, std::int64_t now_ms) = 0;
  virtual std::optional<std::string> Token(std::string_view path) = 0;
  virtual std::optional<FileRow> Get(std::string_view path) = 0;
};

}  // namespace khela
