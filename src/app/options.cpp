/*
 * Turns the command line into AppOptions with CLI11, then refuses combinations that the single
 * flags cannot rule out. The parser writes straight into the caller's struct, so a failed run can
 * leave it partly filled. The outcome's run flag stays false until every check has passed, which
 * makes each early return an instruction to print the message and exit. ServerAddress works on the
 * filled struct afterwards.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include "app/data_dir.h"

#include <sstream>

namespace khela {

ParseOutcome ParseOptions(int argc, const char* const* argv, AppOptions& o) {
  CLI::App app{"Khela: the coin-wallet game client", "khela"};
  uint64_t seed = 0;
  app.add_flag("--headless", o.headless,
               "Run without a window on a fixed 1/60 s step: as fast as possible, or paced at real time with "
               "--server (replies from the server arrive in real time)");
  app.add_option("--script", o.script, "Drive the app by a script of JSON lines")->check(CLI::ExistingFile);
  // default_str changes only the help text. Without the flag o.dataDir stays empty, which is how
  // main knows to choose the default folder and adopt loose data.
  app.add_option("--data-dir", o.dataDir,
                 "The app's persistent data folder (created if missing; the default is the game's folder of "
                 "scripts/run's data, so both use the same kept sign-in)")
      ->default_str(DefaultDataDir());
  auto* seedOpt = app.add_option("--seed", seed, "Seed of the random source")->default_str("a new one each run");
  app.add_option("--scene", o.scene, "First scene, by build index or name")->default_str("0, the sign-in");
  auto* serverOpt = app.add_option("--server", o.server,
                                   std::string("Address of khela-server: wss://HOST:PORT or https://HOST:PORT "
                                               "(TLS), or ws:// or http:// to this machine only (default in a "
                                               "window: ") +
                                       kLocalServer + "; headless: none unless given)");
  app.add_option("--ca", o.caFile,
                 "Certificates (PEM) to trust for wss:// and https:// instead of the system's store")
      ->check(CLI::ExistingFile)
      ->default_str("the system's store");
  // Giving both flags is a parse error, so --offline never silently overrides an address the user
  // typed.
  app.add_flag("--offline", o.offline, "Run without any server (the online parts say there is no connection)")
      ->excludes(serverOpt);
  app.add_option("--update-key", o.updateKey, "Publisher's update key (64 hex digits) for this run, instead of the one built in")
      ->check(CLI::Validator(
          [](std::string& key) {
            // A CLI11 validator accepts by returning an empty string; any other text is the error
            // shown. Both letter cases pass here, and main lowers them before use.
            bool hex = key.size() == 64 && key.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
            return hex ? std::string() : std::string("the update key is 64 hex digits");
          },
          "KEY"))
      ->default_str("the built-in one");
  app.add_option("--screenshot", o.screenshot, "Save a PNG of the window after the script or --frames");
  // Negative counts are refused, so -1 can only mean the flag was absent. --frames 0 is accepted
  // and counts as a limit in the checks below.
  app.add_option("--frames", o.frames, "Run this many frames, then exit")
      ->check(CLI::NonNegativeNumber)
      ->default_str("no limit");
  app.add_option("--board-mode", o.boardMode, "Board match players: two-humans, human-vs-computer or computer-vs-computer")
      ->check(CLI::IsMember({"two-humans", "human-vs-computer", "computer-vs-computer"}))
      ->default_str("as the menu set it");
  app.add_option("--language", o.language, "Show the app in this language for this run: en or bn (keeps nothing)")
      ->check(CLI::IsMember({"en", "bn"}))
      ->default_str("the kept choice");
  app.add_option("--width", o.width, "Window width in pixels")->check(CLI::Range(64, 8192))->capture_default_str();
  app.add_option("--height", o.height, "Window height in pixels")->check(CLI::Range(64, 8192))->capture_default_str();
  app.add_option("--log-level", o.logLevel, "Lowest level of log lines on stderr: debug (the flows' trace lines too), "
                                            "info, warning or error")
      ->check(CLI::IsMember({"debug", "info", "warning", "error"}))
      ->capture_default_str();

  ParseOutcome out;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::ostringstream text, err;
    // --help also arrives here as a ParseError, with exit code 0. app.exit writes help to the
    // first stream and errors to the second, so the code tells which one holds the message.
    out.exitCode = app.exit(e, text, err);
    out.message = out.exitCode == 0 ? text.str() : err.str();
    return out;
  }
  // The count, not the value, shows whether a seed was given: --seed 0 stores 0, while no flag
  // leaves the optional empty.
  if (seedOpt->count() > 0) o.seed = seed;
  // Tested before the check for an endless headless run, so --headless --screenshot a.png is told
  // about the window first.
  if (o.headless && !o.screenshot.empty()) {
    out.exitCode = 2;
    out.message = "--screenshot needs the window: drop --headless\n";
    return out;
  }
  // Headless, only a script, a frame count or a computer-only match ever ends the run.
  if (o.headless && o.script.empty() && o.frames < 0 && o.boardMode != "computer-vs-computer") {
    out.exitCode = 2;
    out.message =
        "--headless has nothing to do: give it --script FILE, --frames N or --board-mode computer-vs-computer\n";
    return out;
  }
  // Only windowed runs get this far with a screenshot. A board mode does not count as an end here,
  // unlike in the headless check.
  if (!o.screenshot.empty() && o.script.empty() && o.frames < 0) {
    out.exitCode = 2;
    out.message = "--screenshot needs --frames N or --script FILE to say when\n";
    return out;
  }
  out.run = true;
  return out;
}

std::string ServerAddress(const AppOptions& o) {
  if (o.offline) return {};
  if (!o.server.empty()) return o.server;
  // An empty result makes main connect to nothing, and a headless run is then not paced to real
  // time.
  return o.headless ? std::string() : std::string(kLocalServer);
}

}  // namespace khela
