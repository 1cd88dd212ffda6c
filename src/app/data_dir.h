#pragma once
// The app's persistent data folder (save store, settings, pictures).
#include <string>

namespace khela {

// $XDG_DATA_HOME/khela, else $HOME/.local/share/khela, else ./khela-data.
// Arguments are the environment values (null or empty when unset).
std::string DefaultDataDir(const char* xdgDataHome, const char* home);
std::string DefaultDataDir();

// Creates the folder and its parents if missing. False, with the reason, when it cannot
// be made or the path is not a folder.
bool EnsureDataDir(const std::string& dir, std::string& error);

}  // namespace khela
