#pragma once
// The app's persistent data folder (save store, settings, pictures, kept sign-in).
//
// The per-user data root ($XDG_DATA_HOME/khela, else ~/.local/share/khela) is shared
// with scripts/run, which keeps the server's data in its server/ folder and the game's
// in client/. A khela started by hand uses that same client/ folder, so both find the
// same kept sign-in, and nothing of the game lands beside server/.
#include <string>
#include <vector>

namespace khela {

// $XDG_DATA_HOME/khela, else $HOME/.local/share/khela, else ./khela-data.
// Arguments are the environment values (null or empty when unset).
std::string DefaultDataRoot(const char* xdgDataHome, const char* home);
std::string DefaultDataRoot();
// The game's folder under the data root: ROOT/client.
std::string DefaultDataDir(const char* xdgDataHome, const char* home);
std::string DefaultDataDir();

// Earlier versions kept the game's files straight in the data root. Moves every entry of
// `root` that is not scripts/run's (server/, client/, its lock, pid and logs) into
// `client`, unless `client` already has one of that name (that one is newer and stays;
// the loose one is left where it is). Returns the names moved.
std::vector<std::string> AdoptLooseData(const std::string& root, const std::string& client);

// Creates the folder and its parents if missing. False, with the reason, when it cannot
// be made or the path is not a folder.
bool EnsureDataDir(const std::string& dir, std::string& error);

}  // namespace khela
