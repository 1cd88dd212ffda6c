#pragma once
// Uploaded files as the client and khela-server share them: the two ops, the members of
// their args and answers. A file's path is {player}/{name}.
namespace khela::wire::files {

// --- ops ---
inline constexpr const char* kUploadOp = "file.upload";  // {path, contentType, data}: {path, size, url}
inline constexpr const char* kUrlOp = "file.url";        // {path}: {url}

// --- members ---
inline constexpr const char* kPath = "path";
inline constexpr const char* kContentType = "contentType";
inline constexpr const char* kData = "data";  // the bytes, base64
inline constexpr const char* kSize = "size";
inline constexpr const char* kUrl = "url";

}  // namespace khela::wire::files
