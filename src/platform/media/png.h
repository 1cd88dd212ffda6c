#pragma once
// PNG encoding and decoding of Image (8-bit RGBA). Any PNG colour type decodes to RGBA.
// Bad or truncated bytes, and pictures too large to hold, fail with an Error.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/media/image.h"
#include "platform/media/result.h"

namespace khela {

// Error codes of the PNG functions.
enum PngError { kPngBadInput = 1, kPngTooLarge = 2, kPngEncodeFailed = 3 };

// Largest picture accepted on decode; larger ones are refused before any pixel memory is taken.
constexpr int kPngMaxSide = 16384;
constexpr int64_t kPngMaxPixels = int64_t{1} << 26;  // 256 MB of RGBA

// Empty result for an empty image or when the encoder fails.
std::vector<uint8_t> EncodePng(const Image& image);
Result<Image> DecodePng(const uint8_t* data, size_t size);
inline Result<Image> DecodePng(const std::vector<uint8_t>& bytes) { return DecodePng(bytes.data(), bytes.size()); }

}  // namespace khela
