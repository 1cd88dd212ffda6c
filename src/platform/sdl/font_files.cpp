/*
 * Picks font files by exact name from an ordered list of folders, trying direct paths before
 * walking the trees below them. The regular face alone decides success: if its named file is
 * missing, the first .ttf in folder order stands in for it. The other faces are optional and stay
 * empty when not found.
 */
#include "platform/sdl/font_files.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace khela {
namespace fs = std::filesystem;
namespace {

bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Every regular file below `dir`, in a stable (sorted) order.
std::vector<fs::path> FilesBelow(const std::string& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
  // The error-code overloads report failure without throwing: a missing folder yields an empty
  // list, and an error midway ends the walk but keeps the files already gathered.
  for (; !ec && it != end; it.increment(ec))
    if (IsFile(it->path())) out.push_back(it->path());
  // Directory iteration order is unspecified, so sorting keeps the chosen font the same between
  // runs.
  std::sort(out.begin(), out.end());
  return out;
}

std::string FindNamed(const std::vector<std::string>& dirs, const std::string& name) {
  for (const auto& d : dirs)
    if (IsFile(fs::path(d) / name)) return (fs::path(d) / name).string();
  // Starts only after every direct path has missed, so a direct hit in a later folder beats a
  // nested one in an earlier folder.
  for (const auto& d : dirs)
    for (const auto& f : FilesBelow(d))
      if (f.filename() == name) return f.string();
  return {};
}

// The named face and its bold sibling (next to it if possible).
void FindFamily(const std::vector<std::string>& dirs, const std::string& regular, const std::string& bold,
                std::string& outRegular, std::string& outBold) {
  outRegular = FindNamed(dirs, regular);
  // With no regular face the bold one stays empty too, so a substitute regular font is not paired
  // with another family's bold.
  if (outRegular.empty()) return;
  fs::path sibling = fs::path(outRegular).parent_path() / bold;
  outBold = IsFile(sibling) ? sibling.string() : FindNamed(dirs, bold);
}

}  // namespace

std::vector<std::string> DefaultFontDirs() {
  std::vector<std::string> dirs = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/noto",
                                   "/usr/share/fonts/opentype/lobster",
                                   "/usr/share/fonts", "/usr/local/share/fonts"};
  // A variable set to an empty string is skipped, as it would otherwise add "/fonts" at the root.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) dirs.push_back(std::string(data) + "/fonts");
  if (const char* home = std::getenv("HOME"); home && *home) {
    dirs.push_back(std::string(home) + "/.local/share/fonts");
    dirs.push_back(std::string(home) + "/.fonts");
  }
  return dirs;
}

bool FindFontFiles(const std::vector<std::string>& dirs, FontFiles& out, std::string& error) {
  out = {};
  out.display = FindNamed(dirs, "lobster.otf");
  FindFamily(dirs, "NotoSansBengali-Regular.ttf", "NotoSansBengali-Bold.ttf", out.bengali, out.bengaliBold);
  out.bengaliDisplay = FindNamed(dirs, "NotoSerifBengali-Bold.ttf");
  FindFamily(dirs, "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", out.regular, out.bold);
  if (!out.regular.empty()) return true;
  for (const auto& d : dirs)
    for (const auto& f : FilesBelow(d)) {
      std::string ext = f.extension().string();
      // Lets "FONT.TTF" match as well; taking unsigned char matters because tolower is undefined
      // for negative values other than EOF.
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
      if (ext == ".ttf") {
        out.regular = f.string();
        return true;
      }
    }
  error = "no font found: install the DejaVu fonts (Debian package fonts-dejavu-core); looked in";
  for (const auto& d : dirs) error += " " + d;
  return false;
}

}  // namespace khela
