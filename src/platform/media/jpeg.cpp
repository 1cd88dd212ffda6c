#include "platform/media/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace khela {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps
// back to the setjmp of the step that was running. Each step below is a small function
// holding only plain C data, so the jump skips no destructor.
struct ErrorJump {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorJump*>(info->err);
  info->err->format_message(info, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings (corrupt data, a premature end) are counted, not printed; any warning fails
// the decode, so a damaged picture is refused instead of shown half grey.
void OnMessage(j_common_ptr, int) {}
void OnOutput(j_common_ptr) {}

bool ReadHeader(jpeg_decompress_struct* info, const uint8_t* data, size_t size) {
  auto* err = reinterpret_cast<ErrorJump*>(info->err);
  if (setjmp(err->jump)) return false;
  jpeg_mem_src(info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
  info->out_color_space = JCS_EXT_RGBA;
  return true;
}

bool ReadPixels(jpeg_decompress_struct* info, uint8_t* pixels, size_t stride) {
  auto* err = reinterpret_cast<ErrorJump*>(info->err);
  if (setjmp(err->jump)) return false;
  if (!jpeg_start_decompress(info)) return false;
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = pixels + static_cast<size_t>(info->output_scanline) * stride;
    if (jpeg_read_scanlines(info, &row, 1) != 1) return false;
  }
  return jpeg_finish_decompress(info) == TRUE;
}

struct Decompressor {
  jpeg_decompress_struct info{};
  ErrorJump err{};
  Decompressor() {
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.emit_message = OnMessage;
    err.base.output_message = OnOutput;
    err.message[0] = '\0';
    jpeg_create_decompress(&info);
  }
  ~Decompressor() { jpeg_destroy_decompress(&info); }
  std::string Why() const { return err.message[0] ? std::string(err.message) : std::string("unreadable data"); }
};

}  // namespace

bool LooksLikeJpeg(const uint8_t* data, size_t size) {
  return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

Result<Image> DecodeJpeg(const uint8_t* data, size_t size) {
  if (!LooksLikeJpeg(data, size)) return Error(kJpegBadInput, "not a JPEG file");
  Decompressor d;
  if (!ReadHeader(&d.info, data, size)) return Error(kJpegBadInput, "bad JPEG header: " + d.Why());
  if (d.info.image_width == 0 || d.info.image_height == 0 || d.info.image_width > kJpegMaxSide ||
      d.info.image_height > kJpegMaxSide || int64_t{d.info.image_width} * d.info.image_height > kJpegMaxPixels)
    return Error(kJpegTooLarge, "JPEG size out of range");
  Image out(static_cast<int>(d.info.image_width), static_cast<int>(d.info.image_height));
  if (!ReadPixels(&d.info, out.pixels().data(), static_cast<size_t>(out.width()) * 4))
    return Error(kJpegBadInput, "bad JPEG data: " + d.Why());
  if (d.err.base.num_warnings > 0) return Error(kJpegBadInput, "damaged JPEG data");
  return out;
}

}  // namespace khela
