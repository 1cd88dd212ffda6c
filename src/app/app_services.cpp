/*
 * Builds the room client over the server connection, when one is given, and takes both down once
 * the scene tree has ended.
 */
#include "app/app_services.h"

#include "platform/client/rooms/room_client.h"
#include "platform/client/service_connection.h"
#include "platform/engine/engine.h"
#include "platform/services/game_services.h"

namespace khela {

AppServices::AppServices(Engine& engine, std::unique_ptr<ServiceConnection> connection)
    : engine_(engine), connection_(std::move(connection)) {
  if (!connection_) return;
  ServiceConnection* link = connection_.get();
  // The lambda keeps a raw pointer, which holds because rooms_ is released before connection_.
  rooms_ = std::make_unique<RoomClient>(engine_, *link, [link] { return link->CheckDependencies(); });
}

AppServices::~AppServices() {
  engine_.EndSceneTree();
  // The house ads and the pointers in GameServices refer to the connection.
  engine_.Get<GameServices>() = GameServices(engine_);
  rooms_.reset();
  connection_.reset();
}

}  // namespace khela
