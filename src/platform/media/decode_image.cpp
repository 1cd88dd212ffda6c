/*
 * Picks the PNG or JPEG decoder by comparing the leading bytes and passes that decoder's result or
 * error straight back.
 */
#include "platform/media/decode_image.h"

#include "platform/media/jpeg.h"
#include "platform/media/png.h"

namespace khela {

Result<Image> DecodeImage(const uint8_t* data, size_t size) {
  static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  bool png = data && size >= 8;
  // Null or short input skips the loop, and the first mismatch ends it.
  for (size_t i = 0; png && i < 8; ++i) png = data[i] == kPngSignature[i];
  if (png) return DecodePng(data, size);
  if (LooksLikeJpeg(data, size)) return DecodeJpeg(data, size);
  return Error(kImageUnknownFormat, "not a PNG or JPEG picture");
}

}  // namespace khela
