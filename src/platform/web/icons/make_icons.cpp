// khela-icons OUTDIR: draws the home-screen icons of the browser app into OUTDIR, run by
// the web build before it lays out the served folder. The sizes are the ones phones
// ask for: 192 and 512 pixels (Android's launcher and its splash screen), the same two
// for launchers that cut their own shape, and 180 for iOS's home screen.
#include <cstdio>
#include <string>

#include "platform/web/icons/icon_art.h"
#include "platform/web/icons/png_file.h"
#include "platform/web/icons/raster.h"

namespace {

struct IconFile {
  const char* name;
  int size;
  khela::IconShape shape;
};

constexpr IconFile kIcons[] = {
    {"icon-192.png", 192, khela::IconShape::Tile},
    {"icon-512.png", 512, khela::IconShape::Tile},
    {"icon-maskable-192.png", 192, khela::IconShape::FullBleed},
    {"icon-maskable-512.png", 512, khela::IconShape::FullBleed},
    {"apple-touch-icon.png", 180, khela::IconShape::FullBleed},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: khela-icons OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  for (const IconFile& icon : kIcons) {
    khela::DrawList list;
    khela::PaintHomeIcon(list, static_cast<float>(icon.size), icon.shape);
    std::string error;
    if (!khela::WritePng(khela::Rasterize(list, icon.size, icon.size), dir + "/" + icon.name, error)) {
      std::fprintf(stderr, "khela-icons: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
