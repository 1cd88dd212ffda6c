// The app's services end after the scene tree: a component that reaches the connection
// and the room client in its OnDestroy finds them alive when the run ends, and nothing
// in the engine points at them once they are gone.
#include <gtest/gtest.h>

#include <memory>

#include "app/app_services.h"
#include "platform/client/rooms/room_client.h"
#include "platform/client/service_connection.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/services/auth.h"
#include "platform/services/game_services.h"
#include "support/scratch_engine.h"
#include "support/test_server.h"

namespace khela {
namespace {

struct Seen {
  bool destroyed = false;
  bool auth = false;
  bool rooms = false;
};

// Lets go of what it holds on the services as it is destroyed, as the room-bound
// components of the menus do.
class LetsGoOnDestroy : public Component {
 public:
  Seen* seen = nullptr;

 protected:
  void OnCreate() override {
    if (RoomClient* r = RoomClient::Of(engine())) connected_ = r->connectedToMaster.Add([] {});
  }
  void OnDestroy() override {
    seen->destroyed = true;
    if (Auth* auth = engine().Get<GameServices>().auth) {
      seen->auth = true;
      (void)auth->CurrentUser();
    }
    if (RoomClient* r = RoomClient::Of(engine())) {
      seen->rooms = true;
      r->connectedToMaster.Remove(connected_);
    }
  }

 private:
  int connected_ = 0;
};

TEST(AppServicesTest, TheSceneTreeEndsWhileTheConnectionAndTheRoomClientLive) {
  TestServer server;
  ScratchEngine engine;
  Seen seen;
  {
    ServiceConnectionOptions options;
    options.dataDir = engine.dataDir();
    auto connection = std::make_unique<ServiceConnection>(engine.dispatcher(), server.Links(), options);
    GameServices& services = engine.Get<GameServices>();
    services.auth = connection.get();
    services.database = connection.get();
    services.channel = connection.get();
    AppServices app(engine, std::move(connection));
    engine.CreateObject("holder").AddComponent<LetsGoOnDestroy>().seen = &seen;
    engine.Tick(1.0 / 60);
    ASSERT_FALSE(seen.destroyed);
  }
  EXPECT_TRUE(seen.destroyed) << "the scene tree outlived the services";
  EXPECT_TRUE(seen.auth);
  EXPECT_TRUE(seen.rooms);
  EXPECT_EQ(engine.ObjectCount(), 0u);
  const GameServices& left = engine.Get<GameServices>();
  EXPECT_EQ(left.auth, nullptr);
  EXPECT_EQ(left.database, nullptr);
  EXPECT_EQ(left.channel, nullptr);
  EXPECT_EQ(RoomClient::Of(engine), nullptr);
}

// A run without a server has no connection and no room client, and still ends the tree
// first.
TEST(AppServicesTest, WithoutAServerTheTreeStillEndsFirst) {
  ScratchEngine engine;
  Seen seen;
  {
    AppServices app(engine, nullptr);
    EXPECT_EQ(app.connection(), nullptr);
    EXPECT_EQ(app.rooms(), nullptr);
    engine.CreateObject("holder").AddComponent<LetsGoOnDestroy>().seen = &seen;
    engine.Tick(1.0 / 60);
  }
  EXPECT_TRUE(seen.destroyed);
  EXPECT_FALSE(seen.auth);
  EXPECT_FALSE(seen.rooms);
}

}  // namespace
}  // namespace khela
