#pragma once
// JPEG decoding into Image (8-bit RGBA, opaque). Grey and colour pictures decode;
// bad, truncated or damaged bytes, and pictures too large to hold, fail with an Error.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/media/image.h"
#include "platform/media/result.h"

namespace khela {

// Error codes of DecodeJpeg.
enum JpegError { kJpegBadInput = 1, kJpegTooLarge = 2 };

// Same limits as PNG pictures: refused before any pixel memory is taken.
constexpr int kJpegMaxSide = 16384;
constexpr int64_t kJpegMaxPixels = int64_t{1} << 26;

Result<Image> DecodeJpeg(const uint8_t* data, size_t size);
inline Result<Image> DecodeJpeg(const std::vector<uint8_t>& bytes) { return DecodeJpeg(bytes.data(), bytes.size()); }

// True when the bytes start like a JPEG file (the start-of-image marker).
bool LooksLikeJpeg(const uint8_t* data, size_t size);

}  // namespace khela
