#pragma once
// Two or three devices of the real app on one in-process server with the room service
// and the server's games (duel and board):
// each has its own engine with the app's scenes, its own connection, room client, data
// folder and signed-in player (balance set by the operator), and opens on the main menu.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accounts/player_records.h"
#include "online/match_restore.h"
#include "platform/client/rooms/room_client.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/storage/save_store.h"
#include "platform/ui/button.h"
#include "scenes/scenes.h"
#include "server/games/games.h"
#include "server/rooms/lobby.h"
#include "server/rooms/room_service.h"
#include "support/connected_device.h"
#include "support/test_server.h"
#include "wallet/private_data.h"

namespace khela::onlinetest {

// A device of the app: its scenes and a room client on the connection.
struct Device : ConnectedDevice {
  Device(TestServer& server, const std::string& dir) : ConnectedDevice(server, dir) {
    rooms = std::make_unique<RoomClient>(*engine, *connection, [this] { return connection->CheckDependencies(); });
    OpenRestoredMatches(*engine, *rooms);
    RegisterScenes(*engine);
  }
  // The room client first (it leaves the engine's registry), as the app's main() ends.
  ~Device() { rooms.reset(); }
  bool Shown(const char* name) const { return engine->Find(name) != nullptr; }
  void Click(const char* name) {
    Button* b = Get<Button>(name);
    ASSERT_NE(b, nullptr) << name;
    b->onClick.Raise();
  }
  int32_t Coin() const {
    PrivateData* p = PrivateData::Instance(*engine);
    return p ? p->Coin() : -1;
  }

  std::unique_ptr<RoomClient> rooms;
  std::string id;
};

class OnlineTest : public ::testing::Test {
 protected:
  explicit OnlineTest(rooms::LobbyLimits limits = {}) : service(rooms::RoomService::Install(server.core(), limits)) {
    Log::SetStderr(getenv("KHELA_TEST_LOG") != nullptr);
    gameStats = games::RegisterGames(service->lobby(), games::GameConfig{});
  }
  // The games with other settings, for the rooms made from now on.
  void UseGames(const games::GameConfig& config) { gameStats = games::RegisterGames(service->lobby(), config); }
  ~OnlineTest() override {
    devices.clear();
    Log::SetStderr(true);
  }

  static constexpr double kStep = 1.0 / 60.0;
  // One frame on every device; the server's clock moves with them (a hair ahead).
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      for (auto& d : devices) d->engine->Tick(kStep);
      server.AdvanceMs(17);
    }
  }
  // Runs frames of every device until `done` holds; false after `maxFrames`.
  bool Until(const std::function<bool()>& done, int maxFrames = 600) {
    for (int i = 0; i < maxFrames && !done(); ++i) Frames(1);
    return done();
  }

  // A signed-in player with `coins` on the main menu, linked to the room service.
  Device& NewPlayer(int32_t coins, const std::string& name) {
    const std::string dir = (server.dataDir() / ("device-" + name)).string();
    devices.push_back(std::make_unique<Device>(server, dir));
    Device& d = *devices.back();
    Task<UserInfo> made = d.connection->CreateUserWithEmail(name + "@example.com", "secret123");
    EXPECT_TRUE(Until([&] { return made.IsCompleted(); }));
    EXPECT_TRUE(made.IsCompletedSuccessfully());
    if (!made.IsCompletedSuccessfully()) return d;
    d.id = made.Result().userId;
    nlohmann::json record = {{"Name", name}, {"Gmail", name + "@example.com"}, {"PhoneNumber", "01700000000"},
                             {"CoinData", "50"}};
    auto w = d.connection->RootReference().Child("users").Child(d.id).SetRawJsonValue(record.dump());
    EXPECT_TRUE(Until([&] { return w.IsCompleted(); }));
    server.OperatorSet("users/" + d.id + "/CoinData", coins);
    SaveStore& save = d.engine->Get<SaveStore>();
    save.SetString(save_keys::kPlayerId, d.id);
    save.SetString(save_keys::kPlayerName, name);
    d.engine->LoadSceneNow(kMainMenu);
    EXPECT_TRUE(Until([&] { return d.rooms->state() == ClientState::ConnectedToMaster && d.Coin() == coins; }))
        << ToString(d.rooms->state()) << " coin " << d.Coin();
    return d;
  }

  int32_t Stored(const Device& d) {
    nlohmann::json v = server.OperatorGet("users/" + d.id + "/CoinData");
    if (v.is_number_integer()) return v.get<int32_t>();
    if (v.is_string()) return std::stoi(v.get<std::string>());
    return -1;
  }

  static constexpr int kMainMenu = 1;
  TestServer server;
  std::shared_ptr<games::GameStats> gameStats;
  std::shared_ptr<rooms::RoomService> service;
  std::vector<std::unique_ptr<Device>> devices;
};

}  // namespace khela::onlinetest
