/*
 * Picks the data folder from the environment and makes sure it exists; choosing a path creates
 * nothing, so EnsureDataDir must follow before use.
 */
#include "app/data_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace khela {

std::string DefaultDataDir(const char* xdgDataHome, const char* home) {
  // The XDG rule: a relative XDG_DATA_HOME is invalid and ignored.
  if (xdgDataHome && *xdgDataHome == '/') return std::string(xdgDataHome) + "/khela";
  if (home && *home) return std::string(home) + "/.local/share/khela";
  // Relative, so it depends on the working directory.
  return "khela-data";
}

std::string DefaultDataDir() { return DefaultDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

bool EnsureDataDir(const std::string& dir, std::string& error) {
  namespace fs = std::filesystem;
  if (dir.empty()) {
    error = "the data folder is empty";
    return false;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  // This test decides, not ec: an existing folder is accepted, and ec only adds the reason to the
  // message.
  if (!fs::is_directory(dir)) {
    error = "cannot use the data folder " + dir + (ec ? ": " + ec.message() : ": not a folder");
    return false;
  }
  return true;
}

}  // namespace khela
