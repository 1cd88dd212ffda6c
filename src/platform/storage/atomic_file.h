#pragma once
// Durable file writes for the local stores. WriteFileAtomic writes a fresh temporary file
// next to the target, flushes it to disk, renames it over the target and flushes the
// folder, so after a crash at any moment the target holds either its old or its new
// contents, never a mixture. A crash in the middle may leave a stray temporary file
// ("<name>.tmp.<pid>.<n>") beside the target; nothing ever reads it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/result.h"

namespace khela {

enum FileError { kFileMissing = 1, kFileIo = 2 };

// kFileMissing when the file does not exist, kFileIo for any other failure.
Result<std::string> ReadWholeFile(const std::string& path);
Result<std::vector<uint8_t>> ReadFileBytes(const std::string& path);

// Returns an empty string on success, else what failed.
std::string WriteFileAtomic(const std::string& path, std::string_view contents);
// Removes the file (a missing file is not a failure) and flushes its folder.
std::string RemoveFileDurably(const std::string& path);
// Creates the folder and its parents.
std::string MakeFolders(const std::string& path);

}  // namespace khela
