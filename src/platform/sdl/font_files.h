#pragma once
// Finding the interface font on this machine: DejaVu Sans from the system's font folders,
// and the display face for titles (Lobster, Debian's fonts-lobster) when it is installed.
#include <string>
#include <vector>

namespace khela {

struct FontFiles {
  std::string regular;  // always set when found
  std::string bold;     // empty: the regular face is emboldened instead
  std::string display;  // empty: titles use the bold interface face
};

// The folders searched, in order: the DejaVu folder of Debian's fonts-dejavu-core, then
// the system and per-user font folders.
std::vector<std::string> DefaultFontDirs();

// Looks for DejaVuSans.ttf (and DejaVuSans-Bold.ttf) directly in each folder, then
// anywhere below each folder, then takes the first .ttf found anywhere below them. The
// display face is lobster.otf, found the same way (also in the OpenType folders).
// Returns false, with the folders listed in `error`, when no font file exists.
bool FindFontFiles(const std::vector<std::string>& dirs, FontFiles& out, std::string& error);

}  // namespace khela
