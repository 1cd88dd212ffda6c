/*
 * Picks the per-user folder from the environment, moves loose entries of the data root into the
 * game's own folder, and creates a data folder on request. The Default functions only join
 * strings, so nothing on disk changes until AdoptLooseData or EnsureDataDir runs.
 */
#include "app/data_dir.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace khela {

std::string DefaultDataRoot(const char* xdgDataHome, const char* home) {
  // The XDG rule: a relative XDG_DATA_HOME is invalid and ignored.
  if (xdgDataHome && *xdgDataHome == '/') return std::string(xdgDataHome) + "/khela";
  // An empty HOME counts as unset; the last fallback is relative to the working directory.
  if (home && *home) return std::string(home) + "/.local/share/khela";
  return "khela-data";
}

std::string DefaultDataRoot() { return DefaultDataRoot(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

std::string DefaultDataDir(const char* xdgDataHome, const char* home) {
  return DefaultDataRoot(xdgDataHome, home) + "/client";
}

std::string DefaultDataDir() { return DefaultDataRoot() + "/client"; }

std::vector<std::string> AdoptLooseData(const std::string& root, const std::string& client) {
  namespace fs = std::filesystem;
  // What scripts/run keeps in the root itself.
  static constexpr std::array<std::string_view, 6> kRunEntries = {"server",  "client",     "run.lock",
                                                                   "run.pid", "server.log", "xvfb.log"};
  std::vector<std::string> moved;
  std::error_code ec;
  // A missing root is no error: the result is just empty.
  if (!fs::is_directory(root, ec)) return moved;
  const std::string clientName = fs::path(client).filename().string();
  std::vector<fs::path> loose;  // listed first: the folder changes as they move
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    const std::string name = entry.path().filename().string();
    // The client folder's own name is skipped even when it is not "client", or it would be moved
    // into itself.
    if (name != clientName &&
        std::find(kRunEntries.begin(), kRunEntries.end(), std::string_view(name)) == kRunEntries.end())
      loose.push_back(entry.path());
  }
  for (const fs::path& from : loose) {
    const fs::path target = fs::path(client) / from.filename();
    if (fs::exists(target, ec)) continue;
    fs::create_directories(client, ec);
    fs::rename(from, target, ec);
    // A successful rename clears ec, so a failed move is left out of the result.
    if (!ec) moved.push_back(from.filename().string());
  }
  std::sort(moved.begin(), moved.end());
  return moved;
}

bool EnsureDataDir(const std::string& dir, std::string& error) {
  namespace fs = std::filesystem;
  if (dir.empty()) {
    error = "the data folder is empty";
    return false;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  // This check decides the outcome; ec only supplies the reason.
  if (!fs::is_directory(dir)) {
    error = "cannot use the data folder " + dir + (ec ? ": " + ec.message() : ": not a folder");
    return false;
  }
  return true;
}

}  // namespace khela
