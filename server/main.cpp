// khela-server: the backend program. `khela-server [--listen HOST:PORT]
// [--data-dir DIR] [--public-url URL]` serves until SIGTERM; `khela-server admin
// ...` runs an operator command on the data folder.
#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "server/accounts/referral_op.h"
#include "server/admin/admin_commands.h"
#include "server/core/metrics.h"
#include "server/core/server_core.h"
#include "server/http/http_server.h"
#if KHELA_HAVE_ROOMS
#include "server/rooms/room_service.h"
#endif

int main(int argc, char** argv) {
  using namespace khela;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "admin")
    return RunAdminCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);

  std::string listen = "127.0.0.1:7350";
  std::string data_dir = "khela-data";
  std::string public_url;
  for (std::size_t i = 0; i < args.size(); ++i) {
    auto value = [&](const char* name) -> std::string {
      if (i + 1 >= args.size()) {
        std::cerr << name << " needs a value\n";
        std::exit(2);
      }
      return args[++i];
    };
    if (args[i] == "--listen") listen = value("--listen");
    else if (args[i] == "--data-dir") data_dir = value("--data-dir");
    else if (args[i] == "--public-url") public_url = value("--public-url");
    else {
      std::cerr << "usage: khela-server [--listen HOST:PORT] [--data-dir DIR] [--public-url URL]\n"
                   "       khela-server admin (set-code CODE | get PATH | set PATH JSON | ledger ID | update-keygen |\n"
                   "                           publish-update --version V --package FILE) --data-dir DIR\n";
      return 2;
    }
  }
  HttpServer::Options options;
  if (!ParseListenAddress(listen, options.host, options.port)) {
    std::cerr << "invalid --listen address: " << listen << "\n";
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  try {
    // The front goes before the core: its sessions hold connections to the core.
    auto front = std::make_unique<HttpServer>(options);
    std::uint16_t port = front->Bind();
    std::string shown_host = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
    std::string address = shown_host + ":" + std::to_string(port);
    ServerConfig config;
    config.data_dir = data_dir;
    config.public_url = public_url.empty() ? "http://" + address : public_url;
    config.delivery = DeliveryConfig::FromEnvironment();
    auto core = std::make_unique<ServerCore>(config);
    InstallReferralOp(*core);
#if KHELA_HAVE_ROOMS
    auto rooms = rooms::RoomService::Install(*core);
    core->metrics().AddSource([rooms] { return rooms->MetricsText(); });
#endif
    Log::Info("khela-server ready on " + address);
    front->Serve(*core);
    front.reset();
    core.reset();
    Log::Info("khela-server stopped");
  } catch (const std::exception& e) {
    Log::Error(std::string("khela-server: ") + e.what());
    return 1;
  }
  return 0;
}
