/*
 * Converts between Image and PNG bytes in memory through libpng's simplified API. Encoding runs
 * the writer twice, once for the size and once for the bytes. Decoding reads the header, checks
 * the dimensions, and only then allocates the Image and reads the pixels into it.
 */
#include "platform/media/png.h"

#include <png.h>

#include <string>

namespace khela {

std::vector<uint8_t> EncodePng(const Image& image) {
  if (image.empty()) return {};
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(image.width());
  img.height = static_cast<png_uint_32>(image.height());
  // Matches Image's byte order; the row stride of 0 passed below means rows without padding.
  img.format = PNG_FORMAT_RGBA;
  const void* pixels = image.pixels().data();
  png_alloc_size_t size = 0;
  // First pass measures, second pass writes.
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, pixels, 0, nullptr)) {
    png_image_free(&img);
    return {};
  }
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, pixels, 0, nullptr)) {
    png_image_free(&img);
    return {};
  }
  // The second pass stores the number of bytes really written in size, so the buffer is cut to
  // that.
  out.resize(size);
  png_image_free(&img);
  return out;
}

Result<Image> DecodePng(const uint8_t* data, size_t size) {
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return Error(kPngBadInput, "not a PNG file");
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, data, size)) {
    std::string why = img.message;
    png_image_free(&img);
    return Error(kPngBadInput, "bad PNG header: " + why);
  }
  // The area is checked as well as the sides: 8192 by 8192 is exactly 2^26 and passes, while 16384
  // by 16384 is 2^28 and fails.
  if (img.width == 0 || img.height == 0 || img.width > kPngMaxSide || img.height > kPngMaxSide ||
      int64_t{img.width} * img.height > kPngMaxPixels) {
    png_image_free(&img);
    return Error(kPngTooLarge, "PNG size out of range");
  }
  // Set between the two read calls, this makes libpng convert whatever the file holds to four
  // bytes a pixel.
  img.format = PNG_FORMAT_RGBA;
  Image out(static_cast<int>(img.width), static_cast<int>(img.height));
  if (!png_image_finish_read(&img, nullptr, out.pixels().data(), 0, nullptr)) {
    std::string why = img.message;
    png_image_free(&img);
    return Error(kPngBadInput, "bad PNG data: " + why);
  }
  png_image_free(&img);
  return out;
}

}  // namespace khela
