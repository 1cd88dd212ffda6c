#pragma once
// AppServices: what a run of the app holds beside its engine, the connection to
// khela-server (none for a run without a server) and the room client over it. Components
// reach both through the engine (GameServices, RoomClient::Of) up to their OnDestroy, so
// when this goes it first ends the engine's scene tree, then empties GameServices, and
// only then lets the room client and the connection go. The engine must outlive it.
#include <memory>

namespace khela {

class Engine;
class RoomClient;
class ServiceConnection;

class AppServices {
 public:
  AppServices(Engine& engine, std::unique_ptr<ServiceConnection> connection);
  ~AppServices();
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;

  ServiceConnection* connection() const { return connection_.get(); }
  RoomClient* rooms() const { return rooms_.get(); }

 private:
  Engine& engine_;
  std::unique_ptr<ServiceConnection> connection_;
  std::unique_ptr<RoomClient> rooms_;
};

}  // namespace khela
