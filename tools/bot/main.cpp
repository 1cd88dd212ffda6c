// khela-bot: bot players for khela-server, each an engine of the game with its scenes,
// worked through the automation driver as a player works the screen.
#include <csignal>
#include <iostream>

#include "bot_options.h"
#include "bot_run.h"
#include "platform/log/log.h"

namespace {
volatile bool gStop = false;
void OnSignal(int) { gStop = true; }
}  // namespace

int main(int argc, char** argv) {
  using namespace khela;
  bot::BotOptions options;
  bot::BotParse parsed = bot::ParseBotOptions(argc, argv, options);
  if (!parsed.run) {
    (parsed.exitCode == 0 ? std::cout : std::cerr) << parsed.message;
    return parsed.exitCode;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // The game's own lines of many bots would drown the progress; warnings stay.
  LogLevel level = LogLevel::Warning;
  Log::ParseLevel(options.logLevel, level);
  Log::SetLevel(level);
  bot::BotRun run(options);
  return run.Run(std::cout, gStop);
}
