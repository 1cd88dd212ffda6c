#pragma once
// CloudFileStore: the file store: bytes with a content type at a path owned by the signed-in account
// ("{user}/ProfilePic.png"), fetched back over plain HTTP from a download address.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/task.h"

namespace khela {

class CloudFileStore {
 public:
  virtual ~CloudFileStore() = default;
  virtual Task<Unit> Upload(std::string_view path, std::vector<uint8_t> bytes, std::string_view contentType) = 0;
  // An "http://.../files/..." address that a plain GET fetches, or a failure when nothing is stored there.
  virtual Task<std::string> GetDownloadUrl(std::string_view path) = 0;
};

}  // namespace khela
