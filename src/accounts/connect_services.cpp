#include "accounts/connect_services.h"

#include "accounts/game_services.h"
#include "platform/client/service_connection.h"
#include "platform/client/websocket_transport.h"
#include "platform/engine/engine.h"

namespace khela {

std::unique_ptr<ServiceConnection> ConnectGameServices(Engine& engine, const std::string& url) {
  ServiceConnectionOptions options;
  options.dataDir = engine.dataDir();
  auto connection = std::make_unique<ServiceConnection>(
      engine.dispatcher(), [url] { return MakeWebSocketTransport(url); }, options);
  connection->BindReachability(engine);
  GameServices& services = engine.Get<GameServices>();
  services.auth = connection.get();
  services.database = connection.get();
  services.files = connection.get();
  services.channel = connection.get();
  return connection;
}

}  // namespace khela
