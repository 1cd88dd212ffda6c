/*
 * Builds the whole PNG in memory, then writes it in one go: filtered rows are deflated into a
 * single IDAT chunk between the header and end chunks. The file is opened last, so bad dimensions
 * or a failed compression leave an existing one untouched.
 */
#include "platform/web/icons/png_file.h"

#include <zlib.h>

#include <cstdio>
#include <memory>

namespace khela {
namespace {

// PNG integers are big-endian, so 192 becomes 00 00 00 C0 on any host.
void Put32(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

// A chunk: length, type, data and the CRC of type and data.
void Chunk(std::string& out, const char type[5], const std::string& data) {
  // The length counts the data alone: the 13-byte header is stored as 13, though its CRC runs over
  // 17 bytes.
  Put32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  Put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

bool WritePng(const RgbaPixels& px, const std::string& path, std::string& error) {
  if (px.width <= 0 || px.height <= 0 || px.rgba.size() != static_cast<size_t>(px.width) * px.height * 4) {
    error = "no pixels to write";
    return false;
  }
  // Each row starts with its filter: "up" (the difference from the row above), which
  // shrinks the smooth top-to-bottom shading of the icons best.
  const size_t stride = static_cast<size_t>(px.width) * 4;
  std::string rows;
  rows.reserve((stride + 1) * static_cast<size_t>(px.height));
  for (int y = 0; y < px.height; ++y) {
    rows.push_back(2);
    const uint8_t* row = &px.rgba[static_cast<size_t>(y) * stride];
    for (size_t i = 0; i < stride; ++i) {
      // The first row has zeros above it. Differences wrap modulo 256: 10 below 250 is stored as
      // 16, and a reader's 250 + 16 wraps back to 10.
      uint8_t above = y > 0 ? row[i - stride] : 0;
      rows.push_back(static_cast<char>(static_cast<uint8_t>(row[i] - above)));
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                static_cast<uLong>(rows.size()), 9) != Z_OK) {
    error = "the pixels could not be compressed";
    return false;
  }
  // compress2 has replaced the worst-case bound with the real length; the unused tail must not
  // enter the chunk.
  packed.resize(packedSize);

  std::string file("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  Put32(header, static_cast<uint32_t>(px.width));
  Put32(header, static_cast<uint32_t>(px.height));
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter variants, no interlace
  Chunk(file, "IHDR", header);
  Chunk(file, "IDAT", packed);
  Chunk(file, "IEND", "");

  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!f || std::fwrite(file.data(), 1, file.size(), f.get()) != file.size()) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace khela
