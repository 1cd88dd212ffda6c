// JPEG pictures and the format-sniffing DecodeImage. The JPEGs are made with the same
// library's encoder (jpeg_fixture.h), so the decoded colours can be checked within
// JPEG's loss.
#include "platform/media/jpeg.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "jpeg_fixture.h"
#include "platform/media/decode_image.h"
#include "platform/media/png.h"

namespace khela {
namespace {

using test_fixtures::EncodeQuadrants;
using test_fixtures::kQuadrants;

// Checks the pixel at the middle of each quadrant against its colour.
void ExpectQuadrants(const Image& img, bool grey = false) {
  int w = img.width(), h = img.height();
  // Quarter points lie far from the edges between quadrants, where JPEG's block coding blends
  // neighbouring colours.
  int xs[2] = {w / 4, w * 3 / 4}, ys[2] = {h / 4, h * 3 / 4};
  for (int q = 0; q < 4; ++q) {
    // Four bytes a pixel, row by row; q / 2 picks the row and q % 2 the column. For q = 2 in a 32
    // x 16 picture that is x = 8, y = 12, so byte (12 * 32 + 8) * 4 = 1568.
    const uint8_t* p = &img.pixels()[(static_cast<size_t>(ys[q / 2]) * w + xs[q % 2]) * 4];
    // The grey encoder stores just the first component of each colour, so all three decoded
    // channels must equal that one value.
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(p[k], grey ? kQuadrants[q][0] : kQuadrants[q][k], 12) << "quadrant " << q << " channel " << k;
    EXPECT_EQ(p[3], 255) << "JPEG pixels are opaque";
  }
}

TEST(Jpeg, DecodesSizeAndColoursOfColourAndGreyPictures) {
  // 17 x 41 is no multiple of the 8-pixel block, so the padding at the right and bottom has to be
  // cropped away.
  for (auto [w, h, grey] : {std::tuple{32, 16, false}, std::tuple{17, 41, false}, std::tuple{24, 24, true}}) {
    std::vector<uint8_t> bytes = EncodeQuadrants(w, h, grey);
    // The unary plus turns each lambda into a plain function pointer, giving the list one element
    // type. Both entry points must give the same picture.
    for (auto* decode : {+[](const std::vector<uint8_t>& b) { return DecodeJpeg(b); },
                         +[](const std::vector<uint8_t>& b) { return DecodeImage(b); }}) {
      Result<Image> img = decode(bytes);
      ASSERT_TRUE(img.ok()) << img.error().message;
      EXPECT_EQ(img->width(), w);
      EXPECT_EQ(img->height(), h);
      ExpectQuadrants(*img, grey);
    }
  }
}

TEST(Jpeg, BadBytesFailCleanly) {
  std::vector<uint8_t> good = EncodeQuadrants(32, 32);
  // libjpeg by itself treats a stream that ends early as a warning and fills in the rest;
  // DecodeJpeg must report it as an error.
  std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  // 20 bytes hold the start marker and the 18-byte JFIF segment, so no picture size has been read
  // yet.
  std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 20);
  std::vector<uint8_t> scrambled = good;
  // Flips bits in every seventh byte from a third of the way in, sparing the two bytes of the end
  // marker.
  for (size_t i = scrambled.size() / 3; i < scrambled.size() - 2; i += 7) scrambled[i] ^= 0x5A;
  std::vector<uint8_t> markerOnly = {0xFF, 0xD8, 0xFF};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  for (const Case& c : {Case{"empty", {}}, Case{"marker only", markerOnly}, Case{"header only", headerOnly},
                        Case{"truncated", truncated}, Case{"scrambled", scrambled}}) {
    Result<Image> img = DecodeJpeg(c.bytes);
    EXPECT_FALSE(img.ok()) << c.name;
    // EXPECT_FALSE carries on after a failure, so the error is read just when there is one.
    if (!img.ok()) {
      EXPECT_EQ(img.error().code, kJpegBadInput) << c.name;
      EXPECT_FALSE(img.error().message.empty()) << c.name;
    }
  }
}

TEST(DecodeImage, PicksTheFormatByContentAndRefusesOthers) {
  Image png(5, 3, Color::RGB8(10, 20, 30));
  Result<Image> fromPng = DecodeImage(EncodePng(png));
  ASSERT_TRUE(fromPng.ok()) << fromPng.error().message;
  // PNG is lossless, so the pixels can be compared exactly.
  EXPECT_EQ(fromPng->pixels(), png.pixels());

  std::string gif = "GIF89a\x01\x00\x01\x00";
  Result<Image> other = DecodeImage(std::vector<uint8_t>(gif.begin(), gif.end()));
  ASSERT_FALSE(other.ok());
  EXPECT_EQ(other.error().code, kImageUnknownFormat);
  EXPECT_FALSE(DecodeImage(std::vector<uint8_t>{}).ok());
  // A PNG signature with nothing behind it is a bad PNG, not a JPEG attempt.
  Result<Image> badPng = DecodeImage(std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
  ASSERT_FALSE(badPng.ok());
  EXPECT_EQ(badPng.error().code, kPngBadInput);
}

}  // namespace
}  // namespace khela
