#pragma once
// DecodeImage: a picture file's bytes, PNG or JPEG, into an Image. The format is told
// by the file's first bytes, not by its name; anything else fails with a clean Error.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/media/image.h"
#include "platform/media/result.h"

namespace khela {

// Error code when the bytes are neither PNG nor JPEG (the decoders' own codes otherwise).
constexpr int kImageUnknownFormat = 10;

Result<Image> DecodeImage(const uint8_t* data, size_t size);
inline Result<Image> DecodeImage(const std::vector<uint8_t>& bytes) { return DecodeImage(bytes.data(), bytes.size()); }

}  // namespace khela
