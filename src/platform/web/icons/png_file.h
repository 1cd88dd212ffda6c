#pragma once
// Writes pixels as a PNG file (8-bit RGBA, no interlace).
#include <string>

#include "platform/web/icons/raster.h"

namespace khela {

// False with `error` set when the file could not be written.
bool WritePng(const RgbaPixels& pixels, const std::string& path, std::string& error);

}  // namespace khela
