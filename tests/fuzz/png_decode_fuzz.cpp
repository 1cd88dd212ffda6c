// The PNG decoder of the picture store, on any bytes. It either refuses them with one of
// its own error codes or returns a picture within the size limits whose pixel buffer
// holds exactly its width times height RGBA pixels; that picture encodes to a PNG which
// decodes back to the very same pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/media/decode_image.h"
#include "platform/media/png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  khela::Result<khela::Image> decoded = khela::DecodePng(data, size);
  // The sniffing decoder sends PNG bytes the same way.
  khela::Result<khela::Image> sniffed = khela::DecodeImage(data, size);
  if (size >= 8 && data[0] == 0x89 && data[1] == 'P') FUZZ_CHECK(sniffed.ok() == decoded.ok(), "both ways agree");
  if (!decoded.ok()) {
    const int code = decoded.error().code;
    FUZZ_CHECK(code == khela::kPngBadInput || code == khela::kPngTooLarge, "a refusal carries a decoder code");
    return 0;
  }
  const khela::Image& image = decoded.value();
  FUZZ_CHECK(image.width() > 0 && image.height() > 0, "a decoded picture has pixels");
  FUZZ_CHECK(image.width() <= khela::kPngMaxSide && image.height() <= khela::kPngMaxSide, "sides within the limit");
  FUZZ_CHECK(int64_t{image.width()} * image.height() <= khela::kPngMaxPixels, "pixels within the limit");
  FUZZ_CHECK(image.pixels().size() == size_t(image.width()) * size_t(image.height()) * 4, "4 bytes a pixel");
  const std::vector<uint8_t> encoded = khela::EncodePng(image);
  FUZZ_CHECK(!encoded.empty(), "a decoded picture encodes");
  khela::Result<khela::Image> again = khela::DecodePng(encoded);
  FUZZ_CHECK(again.ok(), "an encoded picture decodes");
  FUZZ_CHECK(again.value().width() == image.width() && again.value().height() == image.height(), "same size");
  FUZZ_CHECK(again.value().pixels() == image.pixels(), "same pixels");
  return 0;
}
