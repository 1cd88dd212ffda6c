/*
 * Builds one ServiceConnection and publishes it as the engine's auth, database, file store and
 * channel, with ads and downloads set up beside it. The given address is used in two forms: as a
 * WebSocket URL for the link, and as an HTTP base for the update manifest.
 */
#include "accounts/connect_services.h"

#include "platform/client/ads/house_ad_service.h"
#include "platform/client/http_download.h"
#include "platform/client/service_connection.h"
#include "platform/client/websocket_transport.h"
#include "platform/engine/engine.h"
#include "platform/services/game_services.h"
#include "platform/services/wire/updates.h"

namespace khela {

namespace {
// The server's one port serves HTTP and WebSocket, so its http:// or https:// address
// is accepted too.
std::string WebSocketUrl(const std::string& url) {
  if (url.rfind("http://", 0) == 0) return "ws://" + url.substr(7);
  if (url.rfind("https://", 0) == 0) return "wss://" + url.substr(8);
  return url;
}
}  // namespace

std::unique_ptr<ServiceConnection> ConnectGameServices(Engine& engine, const std::string& given,
                                                       const TlsTrust& trust) {
  const std::string url = WebSocketUrl(given);
  ServiceConnectionOptions options;
  options.dataDir = engine.dataDir();
  options.serverName = url;
  WebSocketOptions link;
  link.trust = trust;
  auto connection = std::make_unique<ServiceConnection>(
      engine.dispatcher(), [url, link] { return MakeWebSocketTransport(url, link); }, options);
  connection->BindReachability(engine);
  GameServices& services = engine.Get<GameServices>();
  // These are plain pointers into the object returned below; GameServices does not keep it alive.
  services.auth = connection.get();
  services.database = connection.get();
  services.files = connection.get();
  services.channel = connection.get();
  services.ownedAds = std::make_shared<HouseAdService>(engine, *connection);
  services.ads = services.ownedAds.get();
  services.download = [trust](const std::string& address, const std::string& file) {
    return StartHttpDownload(address, file, trust);
  };
  services.updateAddress = DefaultUpdateAddress(given);
  return connection;
}

std::string DefaultUpdateAddress(const std::string& url) {
  std::string base = url;
  if (base.rfind("ws://", 0) == 0) base = "http://" + base.substr(5);
  else if (base.rfind("wss://", 0) == 0) base = "https://" + base.substr(6);
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (base.size() >= 3 && base.compare(base.size() - 3, 3, "/ws") == 0) base.resize(base.size() - 3);
  return base + wire::updates::kManifestPath;
}

}  // namespace khela
