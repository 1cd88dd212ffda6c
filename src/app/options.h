#pragma once
// The khela command line. All flags live in options.cpp, one line each.
#include <cstdint>
#include <optional>
#include <string>

namespace khela {

struct AppOptions {
  bool headless = false;
  std::string script;      // JSON-lines script driven on the engine's clock
  std::string dataDir;     // empty: DefaultDataDir()
  std::optional<uint64_t> seed;
  std::string scene;       // build index or name; empty: the lowest registered
  std::string server;      // backend address as given; ServerAddress() says which one is used
  bool offline = false;    // no server at all, even in a window
  std::string caFile;      // certificates trusted for TLS links; empty: the system's store
  std::string updateKey;   // publisher's update key (64 hex digits) for this run; empty: the built-in one
  std::string screenshot;  // PNG of the window after the script or the frames
  int frames = -1;         // stop after this many frames (-1: no limit)
  std::string boardMode;   // who plays a board match on this device; empty: as the menu set it
  std::string language;    // "en" or "bn" for this run; empty: the kept choice
  int width = 540, height = 960;  // window size
  std::string logLevel = "info";  // lowest level written to stderr: debug, info, warning, error
};

struct ParseOutcome {
  bool run = false;    // false: exit at once with `exitCode` (help, version or a bad flag)
  int exitCode = 0;
  std::string message; // what to print (help on stdout when exitCode is 0, else the error)
};

ParseOutcome ParseOptions(int argc, const char* const* argv, AppOptions& out);

// The server a window talks to when --server is not given.
inline constexpr const char* kLocalServer = "ws://127.0.0.1:7350";

// The khela-server address the game connects to, empty for none: --server when given;
// otherwise the local server in a window, and none headless (scripts, tests and bots
// name the server they mean) or with --offline.
std::string ServerAddress(const AppOptions& options);

}  // namespace khela
