#pragma once
// Finding the interface fonts on this machine: DejaVu Sans for Latin text, Noto Sans
// Bengali (Debian's fonts-noto-core) for Bengali text, and the display face for titles
// (Lobster, Debian's fonts-lobster) when it is installed, from the system's font folders.
#include <string>
#include <vector>

namespace khela {

struct FontFiles {
  std::string regular;  // always set when found
  std::string bold;     // empty: the regular face is emboldened instead
  std::string display;  // empty: titles use the bold interface face
  std::string bengali;      // empty: none found (Bengali text then shows missing glyphs)
  std::string bengaliBold;  // empty: the Bengali face is emboldened instead
  std::string bengaliDisplay;  // titles' Bengali (a serif face); empty: the bold Bengali face
};

// The folders searched, in order: the DejaVu folder of Debian's fonts-dejavu-core, then
// the system and per-user font folders.
std::vector<std::string> DefaultFontDirs();

// Looks for DejaVuSans.ttf (and DejaVuSans-Bold.ttf) directly in each folder, then
// anywhere below each folder, then takes the first .ttf found anywhere below them. The
// display face is lobster.otf, found the same way (also in the OpenType folders);
// NotoSansBengali-Regular.ttf (and -Bold) too. Missing those two is no error.
// Returns false, with the folders listed in `error`, when no font file exists.
bool FindFontFiles(const std::vector<std::string>& dirs, FontFiles& out, std::string& error);

}  // namespace khela
