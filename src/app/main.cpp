// khela: the game client. A window by default; --headless runs the same scenes with
// no window on the engine's fixed step (for scripts, tests and bots).
#include <cctype>
#include <cstdio>
#include <iostream>

#include "accounts/connect_services.h"
#include "accounts/update_key.h"
#include "app/app_services.h"
#include "app/app_session.h"
#include "app/data_dir.h"
#include "app/options.h"
#include "app/scene_choice.h"
#include "app/window_mode.h"
#include "platform/engine/engine.h"
#include "match/game_master.h"
#include "online/match_restore.h"
#include "platform/client/service_connection.h"
#include "platform/log/log.h"
#include "scenes/board_scene.h"
#include "platform/lang/language.h"
#include "scenes/scenes.h"

int main(int argc, char** argv) {
  using namespace khela;
  AppOptions options;
  ParseOutcome parsed = ParseOptions(argc, argv, options);
  if (!parsed.run) {
    (parsed.exitCode == 0 ? std::cout : std::cerr) << parsed.message;
    return parsed.exitCode;
  }

  LogLevel logLevel = LogLevel::Plain;
  if (Log::ParseLevel(options.logLevel, logLevel)) Log::SetLevel(logLevel);

  std::string error;
  if (options.dataDir.empty()) {
    options.dataDir = DefaultDataDir();
    // What an earlier version kept straight in the data root moves into client/ once.
    for (const std::string& name : AdoptLooseData(DefaultDataRoot(), options.dataDir))
      Log::Info("Moved " + name + " into " + options.dataDir);
  }
  if (!EnsureDataDir(options.dataDir, error)) {
    std::cerr << "khela: " << error << "\n";
    return 2;
  }

  EngineOptions engineOptions;
  if (options.seed) engineOptions.seed = *options.seed;
  engineOptions.fixedDeltaTime = 0.02;
  engineOptions.dataDir = options.dataDir;
  engineOptions.screenSize = {static_cast<float>(options.width), static_cast<float>(options.height)};
  Engine engine(engineOptions);
  RegisterScenes(engine);
  // The game's services talk to that khela-server (none: as after a failed start-up check).
  const std::string server = ServerAddress(options);
  if (server.empty()) Log::Info("No server for this run: the online parts say there is no connection");
  // With the room service over the same connection (online matches). The scene tree ends
  // before they do, whichever way main returns.
  AppServices services(engine, server.empty() ? nullptr : ConnectGameServices(engine, server, TlsTrust{options.caFile}));
  if (services.rooms()) OpenRestoredMatches(engine, *services.rooms());
  // --update-key: for this run, the publisher's key the update window checks packages
  // against instead of the one built in.
  if (!options.updateKey.empty()) {
    std::string key = options.updateKey;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    engine.Get<UpdateKey>().hex = key;
  }

  // The language kept from the last run, or the one asked for this run.
  Language& language = engine.Get<Language>();
  language.Restore();
  if (auto id = ParseLanguageId(options.language)) language.Use(*id);

  // A board mode is played on the board: it opens without --scene and refuses another.
  int scene = options.boardMode.empty() ? ChooseScene(engine, options.scene, error)
                                        : ChooseSceneForBoardMode(engine, options.scene, kBoardSceneIndex, error);
  if (scene < 0) {
    std::cerr << "khela: " << error << "\n";
    return 2;
  }

  AppSession session(engine, options.frames);
  if (!options.script.empty() && !session.LoadScript(options.script, error)) {
    std::cerr << "khela: " << error << "\n";
    return 2;
  }
  if (auto mode = ParseBoardMode(options.boardMode)) {
    // The choice the main menu would keep in GameMaster; headless computer-vs-computer
    // plays one match to the end and exits.
    GameMaster& master = GameMaster::Ensure(engine);
    master.SetBoardMode(*mode);
    master.ExitWhenMatchEnds = options.headless && *mode == BoardMode::ComputerVsComputer;
  }
  if (session.over()) {  // the script did not parse: nothing runs
    std::cerr << session.failure() << "\n";
    return session.exitCode();
  }
  engine.LoadSceneNow(scene);

  int code = !options.headless       ? RunInWindow(engine, session, options)
             : services.connection() ? RunHeadlessPaced(engine, session)
                                     : RunHeadless(engine, session);
  if (!session.failure().empty()) std::cerr << session.failure() << "\n";
  if (const std::string passed = session.PassedLine(); code == 0 && !passed.empty()) std::cerr << passed << "\n";
  return code;
}
