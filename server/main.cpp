// khela-server: the backend program. `khela-server [--listen HOST:PORT]
// [--data-dir DIR] [--public-url URL]` serves until SIGTERM, holding the data folder's
// lock; `khela-server admin ...` runs an operator command on the data folder.
#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "server/accounts/referral_op.h"
#include "server/ads/ad_service.h"
#include "server/admin/admin_commands.h"
#include "server/admin/operator_channel.h"
#include "server/core/metrics.h"
#include "server/core/server_core.h"
#include "server/http/http_server.h"
#include "server/program/core_assembly.h"
#include "server/program/data_lock.h"
#include "server/program/options.h"
#include "server/requests/pay_to.h"
#include "server/requests/request_ops.h"
#if KHELA_HAVE_ROOMS
#include "server/games/games.h"
#include "server/rooms/room_service.h"
#endif

// Checks the plain settings, takes the data folder's lock, then builds the front, the core and its
// services and blocks in Serve. Returns 2 for a setting refused here, 1 when the lock cannot be
// had or an exception reaches the catch, the parser's own code when the command line ends the run,
// and 0 after a normal stop.
int main(int argc, char** argv) {
  using namespace khela;
  std::vector<std::string> args(argv + 1, argv + argc);
  // Split off before option parsing, which does not know the word, and before the lock is taken,
  // so an operator command can run while a server holds the folder.
  if (!args.empty() && args[0] == "admin")
    return RunAdminCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr,
                           [](const std::string& spec, const std::filesystem::path& dir) { return OpenStore(spec, dir); });

  ServerOptions cli;
  ServerParseOutcome parsed = ParseServerOptions(argc, argv, cli);
  if (!parsed.run) {
    (parsed.exit_code == 0 ? std::cout : std::cerr) << parsed.message;
    return parsed.exit_code;
  }
  LogLevel log_level = LogLevel::Plain;
  if (Log::ParseLevel(cli.log_level, log_level)) Log::SetLevel(log_level);
  HttpServer::Options options;
  options.threads = cli.io_threads > 0 ? cli.io_threads : HttpServer::DefaultThreads();
  options.tls_cert_file = cli.tls_cert;
  options.tls_key_file = cli.tls_key;
  options.play_dir = cli.play_dir;
  // Set once the room service exists: what it does when the server begins to stop.
  auto on_stopping = std::make_shared<std::function<void()>>();
  // The lambda shares the pointer, not the function behind it: the front gets these options before
  // the rooms exist, yet finds the hook stored later. While the function is empty, stopping skips
  // it.
  options.on_stopping = [on_stopping] {
    if (*on_stopping) (*on_stopping)();
  };
  if (!ParseListenAddress(cli.listen, options.host, options.port)) {
    std::cerr << "invalid --listen address: " << cli.listen << "\n";
    return 2;
  }
  ads::AdConfig ad_config;
  ad_config.rewarded_ms = static_cast<std::int64_t>(cli.rewarded_ad_seconds) * 1000;
  if (!ads::ParsePrizeList(cli.wheel_prizes, ad_config.wheel_prizes)) {
    std::cerr << "--wheel-prizes needs whole numbers separated by commas: " << cli.wheel_prizes << "\n";
    return 2;
  }
  if (std::string why = ads::CheckConfig(ad_config); !why.empty()) {
    std::cerr << "ad service: " << why << "\n";
    return 2;
  }
  // create_directories returns true only when it made the folder, so a folder that already exists
  // keeps the permissions it has.
  std::error_code made;
  // The folder holds the database, the outbox and uploads: the server's user only.
  if (std::filesystem::create_directories(cli.data_dir, made))
    std::filesystem::permissions(cli.data_dir, std::filesystem::perms::owner_all, made);
  std::string error;
  // Declared outside the try block, so the lock is released only after the front and the core are
  // gone, also when an exception ends them.
  auto lock = DataFolderLock::Take(cli.data_dir, error);
  if (!lock) {
    std::cerr << "khela-server: " << error << "\n";
    return 1;
  }
  // By default, writing to a connection the peer has closed raises SIGPIPE and ends the process.
  // With the signal ignored the write returns an error instead.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    // The front goes before the core: its sessions hold connections to the core.
    auto front = std::make_unique<HttpServer>(options);
    // Bound before the core is built: port 0 gets its real number only here, and the default
    // public_url below needs it.
    std::uint16_t port = front->Bind();
    // An IPv6 host gets brackets to keep its colons apart from the port's: "::1" and 7350 give
    // "[::1]:7350".
    std::string shown_host = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
    std::string address = shown_host + ":" + std::to_string(port);
    ServerConfig config;
    config.data_dir = cli.data_dir;
    const bool tls = !cli.tls_cert.empty();
    config.public_url = cli.public_url.empty() ? (tls ? "https://" : "http://") + address : cli.public_url;
    config.delivery = DeliveryConfig::FromEnvironment();
    config.sign_up_limits = cli.sign_up_limits;
    // Widened before multiplying: the longest keep time the options allow, 8784 hours, is
    // 31622400000 ms and does not fit in 32 bits.
    config.request_key_keep_ms = std::int64_t{cli.request_key_hours} * 60 * 60 * 1000;
    config.request_keys_per_player = cli.request_keys_per_player;
    // The store, sign-in, files and the wallet are built here and handed to the core.
    auto core = AssembleCore(config, OpenStore(cli.db, config.data_dir, config.now_ms), OpenChangeBus(cli.nats, cli.db));
    core->metrics().SetLogOutcomes(log_level == LogLevel::Debug);
    InstallReferralOp(*core);
    ads::InstallAdService(*core, ad_config);
    requests::InstallRequestOps(*core);
    requests::InstallPayToOp(*core, {cli.pay_to_bkash, cli.pay_to_nagad});
#if KHELA_HAVE_ROOMS
    rooms::LobbyLimits room_limits;
    room_limits.callsPerSecond = cli.room_calls_per_second;
    room_limits.callBurst = cli.room_call_burst;
    room_limits.seatGraceSeconds = cli.seat_grace_seconds;
    auto rooms = rooms::RoomService::Install(*core, room_limits);
    core->metrics().AddSource([rooms] { return rooms->MetricsText(); });
    games::GameConfig game_config;
    game_config.idleSeconds = cli.idle_seconds;
    game_config.duelMinimumBalance = cli.duel_minimum;
    std::vector<std::int32_t> duel_prizes;
    // The defaults are dropped first, so a list that does not parse leaves no prizes and
    // CheckDuelPrizes judges an empty list, not the defaults.
    game_config.duelPrizes.clear();
    if (ads::ParsePrizeList(cli.duel_prizes, duel_prizes)) game_config.duelPrizes.assign(duel_prizes.begin(), duel_prizes.end());
    if (std::string why = games::CheckDuelPrizes(game_config.duelPrizes); !why.empty()) {
      std::cerr << "--duel-prizes: " << why << ": " << cli.duel_prizes << "\n";
      return 2;
    }
    auto game_stats = games::RegisterGames(rooms->lobby(), game_config);
    *on_stopping = [rooms] { rooms->lobby().BeginShutdown(); };
    core->metrics().AddSource([game_stats] { return game_stats->MetricsText(); });
#endif
    // Operator commands hand their writes to this server, so its listeners hear of them.
    std::string channel_error;
    // Started after the services are installed on the core. A failure is only logged, and the
    // server goes on to serve without the channel.
    auto operator_channel = OperatorChannel::Start(core->database(), cli.data_dir, channel_error);
    if (!operator_channel)
      Log::Warning("operator commands will write behind this server's back: " + channel_error);
    Log::Info("khela-server ready on " + address + (tls ? " (HTTPS and WSS)" : ""));
    front->Serve(*core);
    *on_stopping = nullptr;
    // The channel was given the core's database and the front's sessions hold connections to the
    // core, so both have to go before it.
    operator_channel.reset();
    front.reset();
    core.reset();
    Log::Info("khela-server stopped");
  } catch (const std::exception& e) {
    Log::Error(std::string("khela-server: ") + e.what());
    return 1;
  }
  return 0;
}
