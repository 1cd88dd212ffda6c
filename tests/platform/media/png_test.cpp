/*
 * Encodes generated images to PNG and decodes them again, then feeds the decoder damaged or
 * oversized input. The bad files are made by altering real encoder output at known byte offsets,
 * so each one gets past the earlier checks and fails for the intended reason. The small CRC and
 * big-endian helpers exist for that patching.
 */
#include "platform/media/png.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace khela {
namespace {

// Each channel depends on the position, so swapped rows, columns or channels show up. The casts
// wrap modulo 256: at (63, 63) alpha is 255 - 1134 = -879, stored as 145.
Image Pattern(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &img.pixels()[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(x * 37 + y);
      p[1] = static_cast<uint8_t>(y * 53 + 7);
      p[2] = static_cast<uint8_t>((x ^ y) * 11);
      p[3] = static_cast<uint8_t>(255 - (x + y) * 9);  // alpha varies too
    }
  return img;
}

TEST(Png, RoundTripKeepsEveryPixel) {
  for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{3, 17}, std::pair{64, 64}}) {
    Image src = Pattern(w, h);
    std::vector<uint8_t> bytes = EncodePng(src);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(0, std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8));
    Result<Image> back = DecodePng(bytes);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(back->width(), w);
    EXPECT_EQ(back->height(), h);
    EXPECT_EQ(back->pixels(), src.pixels()) << w << "x" << h;
  }
}

// An image without pixels gives an empty byte vector, not a PNG of size zero.
TEST(Png, EmptyImageEncodesToNothing) { EXPECT_TRUE(EncodePng(Image()).empty()); }

// The CRC-32 that PNG chunks use, computed bit by bit with the low bit first.
uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // The mask 0 - (c & 1) is all ones when the low bit is set and zero otherwise, so the
    // polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// Overwrites four existing bytes, most significant first, so at + 3 must lie inside v. 20000
// becomes 00 00 4E 20.
void PutBE(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = x >> 24;
  v[at + 1] = (x >> 16) & 0xFF;
  v[at + 2] = (x >> 8) & 0xFF;
  v[at + 3] = x & 0xFF;
}

// A valid PNG whose header claims `w` x `h` pixels (with a correct header checksum).
std::vector<uint8_t> WithClaimedSize(uint32_t w, uint32_t h) {
  std::vector<uint8_t> png = EncodePng(Pattern(4, 4));
  // Signature (8), IHDR length (4), "IHDR" (4), then width and height; CRC after 13 data bytes.
  PutBE(png, 16, w);
  PutBE(png, 20, h);
  // The checksum covers the chunk type and its data, 4 + 13 = 17 bytes from offset 12, and is
  // stored right behind them at 29. Left stale, it could get the file rejected before its size is
  // considered.
  PutBE(png, 29, Crc32(&png[12], 17));
  return png;
}

TEST(Png, BadInputFailsWithAnError) {
  std::vector<uint8_t> good = EncodePng(Pattern(32, 32));
  std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  std::vector<uint8_t> signatureOnly(good.begin(), good.begin() + 8);
  std::vector<uint8_t> flipped = good;
  // 41 is the 8-byte signature, the 25-byte IHDR chunk and the 8 bytes of IDAT length and type;
  // the last 12 bytes are the IEND chunk.
  for (size_t i = 41; i < flipped.size() - 12; i += 3) flipped[i] ^= 0x5A;  // inside IDAT
  std::string text = "this is not a picture at all";
  std::vector<uint8_t> notPng(text.begin(), text.end());

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int code;
  };
  // The two oversized files hold data for 16 pixels, so kPngTooLarge has to come from the claimed
  // size. 20000 x 4 is a small area with one long side.
  std::vector<Case> cases = {
      {"empty", {}, kPngBadInput},
      {"text", notPng, kPngBadInput},
      {"signature only", signatureOnly, kPngBadInput},
      {"truncated", truncated, kPngBadInput},
      {"corrupted data", flipped, kPngBadInput},
      {"zero width", WithClaimedSize(0, 4), kPngBadInput},
      {"too wide", WithClaimedSize(20000, 4), kPngTooLarge},
      {"too many pixels", WithClaimedSize(10000, 10000), kPngTooLarge},
  };
  for (const Case& c : cases) {
    Result<Image> r = DecodePng(c.bytes.data(), c.bytes.size());
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().code, c.code) << c.name << ": " << r.error().message;
    EXPECT_FALSE(r.error().message.empty()) << c.name;
  }
  // A null pointer must be refused even when the length says there is data.
  EXPECT_FALSE(DecodePng(nullptr, 100).ok());
}

}  // namespace
}  // namespace khela
