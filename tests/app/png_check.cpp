// khela_png_check FILE WIDTH HEIGHT [X,Y=RRGGBB ...]
// Exits 0 when FILE is a PNG of WIDTH x HEIGHT pixels that is not one flat colour (it
// holds at least kMinColours distinct colours) and every probed pixel has the given
// colour, within a small tolerance. Otherwise prints what it found and exits 1.
// khela_png_check --make FILE WIDTH HEIGHT RRGGBB RRGGBB
// Writes a test picture instead: the first colour left of its diagonal, the second right.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/media/png.h"

namespace {

constexpr size_t kMinColours = 16;
constexpr int kTolerance = 10;

int Fail(const std::string& why) {
  std::fprintf(stderr, "png_check: %s\n", why.c_str());
  return 1;
}

}  // namespace

int Make(char** argv) {
  int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
  unsigned a = std::strtoul(argv[5], nullptr, 16), b = std::strtoul(argv[6], nullptr, 16);
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return Fail("bad size");
  khela::Image image(w, h, khela::Color::White());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned c = x * h < y * w + w * h / 2 ? a : b;
      image.SetPixel(x, y, khela::Color::RGB8(c >> 16 & 255, c >> 8 & 255, c & 255));
    }
  std::vector<uint8_t> png = khela::EncodePng(image);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return out ? 0 : Fail(std::string("cannot write ") + argv[2]);
}

int main(int argc, char** argv) {
  if (argc == 7 && std::string(argv[1]) == "--make") return Make(argv);
  if (argc < 4) return Fail("usage: khela_png_check FILE WIDTH HEIGHT [X,Y=RRGGBB ...]");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return Fail(std::string("cannot read ") + argv[1]);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto image = khela::DecodePng(bytes);
  if (!image) return Fail("not a PNG: " + image.error().message);
  int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
  if (image->width() != w || image->height() != h)
    return Fail("size " + std::to_string(image->width()) + "x" + std::to_string(image->height()) + ", expected " +
                std::to_string(w) + "x" + std::to_string(h));
  const auto& px = image->pixels();
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < px.size(); i += 4)
    colours.insert(uint32_t(px[i]) << 16 | uint32_t(px[i + 1]) << 8 | px[i + 2]);
  if (colours.size() < kMinColours)
    return Fail("only " + std::to_string(colours.size()) + " distinct colours: the picture is (nearly) flat");
  int failures = 0;
  for (int a = 4; a < argc; ++a) {
    int x = 0, y = 0;
    unsigned rgb = 0;
    if (std::sscanf(argv[a], "%d,%d=%6x", &x, &y, &rgb) != 3 || x < 0 || y < 0 || x >= w || y >= h)
      return Fail(std::string("bad probe ") + argv[a]);
    const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    int want[3] = {int(rgb >> 16 & 255), int(rgb >> 8 & 255), int(rgb & 255)};
    bool ok = true;
    for (int c = 0; c < 3; ++c) ok = ok && std::abs(p[c] - want[c]) <= kTolerance;
    if (!ok) {
      std::fprintf(stderr, "png_check: pixel %d,%d is %02x%02x%02x, expected %06x\n", x, y, p[0], p[1], p[2], rgb);
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
