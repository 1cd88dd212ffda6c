/*
 * Builds the rig that room tests run on: a fixture owns one server and a list of clients, and a
 * test drives them by ticking engines until a condition holds. Adding a client signs it up, writes
 * its user record and connects its RoomClient, in that order. From then on its callbacks turn room
 * events into strings that a test takes and compares. Scene objects can get a view that logs
 * remote calls in the same textual way.
 */
#pragma once
// Several devices on one in-process server: each has its own engine (its scenes, its
// main thread), its own link and its own RoomClient. A "frame" ticks every device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/client/rooms/network_view.h"
#include "platform/client/rooms/room_client.h"
#include "platform/client/service_connection.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "support/draw_room.h"
#include "server/rooms/room_service.h"
#include "server/wallet/wallet.h"
#include "support/scratch_engine.h"
#include "support/test_server.h"

namespace khela::roomtest {

// Records every room event of one client, in order, as text.
struct Device {
  explicit Device(TestServer& server, int n) : links(server.Links()) {
    // Gives scenes Scene0, MainMenu and Scene2; index 1 must be registered before it is loaded
    // below.
    for (int i = 0; i < 3; ++i) engine.RegisterScene(i, i == 1 ? "MainMenu" : "Scene" + std::to_string(i), [](Engine&) {});
    engine.LoadSceneNow(1);
    conn = std::make_unique<ServiceConnection>(engine.dispatcher(), [this] {
      auto t = links();
      // Borrowed pointer: the connection owns the transport, and each new link overwrites this
      // one. The cast is unchecked, so the factory must yield in-process transports.
      link = static_cast<InProcessTransport*>(t.get());
      return t;
    });
    rooms = std::make_unique<RoomClient>(engine, *conn, [this] { return conn->CheckDependencies(); });
    email = "player" + std::to_string(n) + "@example.com";
    auto& r = *rooms;
    r.connectedToMaster.Add([this] { events.push_back("connected"); });
    r.createdRoom.Add([this] { events.push_back("created " + rooms->RoomName()); });
    r.createRoomFailed.Add([this](int c, const std::string& m) { events.push_back("createFailed " + std::to_string(c) + " " + m); });
    // For example "joined R as 2": the name and actor number are read from the client when the
    // event fires.
    r.joinedRoom.Add([this] { events.push_back("joined " + rooms->RoomName() + " as " + std::to_string(rooms->LocalActorNumber())); });
    r.joinRoomFailed.Add([this](int c, const std::string& m) { events.push_back("joinFailed " + std::to_string(c) + " " + m); });
    r.joinRandomFailed.Add([this](int c, const std::string&) { events.push_back("randomFailed " + std::to_string(c)); });
    r.playerEntered.Add([this](const RoomPlayer& p) { events.push_back("entered " + std::to_string(p.actor)); });
    r.playerLeft.Add([this](const RoomPlayer& p) { events.push_back("left " + std::to_string(p.actor)); });
    r.leftRoom.Add([this] { events.push_back("leftRoom"); });
    r.disconnected.Add([this](const Error&) { events.push_back("disconnected"); });
    // Counted rather than recorded, so list refreshes don't disturb the event sequences tests
    // compare. Take() leaves this count alone.
    r.roomListUpdated.Add([this](const std::vector<RoomListing>&) { ++listUpdates; });
  }

  // Events since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(events);
    return out;
  }

  // Declared before the connection and room client that use it, so it is destroyed after them.
  ScratchEngine engine;
  TransportFactory links;
  InProcessTransport* link = nullptr;
  std::unique_ptr<ServiceConnection> conn;
  std::unique_ptr<RoomClient> rooms;
  std::string email;
  std::string playerId;
  std::vector<std::string> events;
  int listUpdates = 0;
};

class RoomsTest : public ::testing::Test {
 protected:
  explicit RoomsTest(rooms::LobbyLimits limits = {}) : service(rooms::RoomService::Install(server.core(), limits)) {
    // The factory makes a fresh DrawRoom on each call, so instances share no state.
    service->lobby().RegisterLogic(rooms::DrawRoom::kKind, [] { return std::make_unique<rooms::DrawRoom>(); });
  }

  void Frames(int n = 3) {
    for (int i = 0; i < n; ++i)
      for (auto& d : devices) d->engine.Tick(1.0 / 60.0);
  }

  // Runs frames until `done` holds (bounded: the in-process server answers within a frame).
  bool Until(const std::function<bool()>& done, int maxFrames = 30) {
    // The condition is tested before each frame, so one that already holds costs no frames. The
    // final call below sees the effect of the last frame.
    for (int i = 0; i < maxFrames && !done(); ++i) Frames(1);
    return done();
  }

  // A device with a signed-up player and a balance record, connected to the lobby.
  Device& NewDevice() {
    devices.push_back(std::make_unique<Device>(server, static_cast<int>(devices.size()) + 1));
    Device& d = *devices.back();
    auto t = d.conn->CreateUserWithEmail(d.email, "secret123");
    // Waiting ticks the earlier devices too, so they may record events meanwhile.
    EXPECT_TRUE(Until([&] { return t.IsCompleted(); }));
    EXPECT_TRUE(t.IsCompletedSuccessfully()) << (t.IsFaulted() ? t.error().message : "");
    // Stays empty if sign-up failed: the EXPECT checks record the failure but let the function go
    // on.
    if (t.IsCompletedSuccessfully()) d.playerId = t.Result().userId;
    nlohmann::json record = {{"Name", "P"}, {"Gmail", d.email}, {"PhoneNumber", "01700000000"}, {"CoinData", "50"}};
    auto w = d.conn->RootReference().Child("users").Child(d.playerId).SetRawJsonValue(record.dump());
    EXPECT_TRUE(Until([&] { return w.IsCompleted(); }));
    EXPECT_TRUE(d.rooms->ConnectUsingSettings());
    EXPECT_TRUE(Until([&] { return d.rooms->state() == ClientState::ConnectedToMaster; }))
        << ToString(d.rooms->state());
    // Drops the new device's own connection events, so a test starts with an empty record.
    d.Take();
    return d;
  }

  // Declared first: the service is installed into its core, and the devices are destroyed before
  // it.
  TestServer server;
  std::shared_ptr<rooms::RoomService> service;
  std::vector<std::unique_ptr<Device>> devices;
};

// A scene object with a NetworkView that records the calls it gets as text.
struct ViewProbe {
  NetworkView* view = nullptr;
  std::vector<std::string> got;
};

// The handlers keep a reference to the probe, so it must outlive the view and stay at the same
// address.
inline void AddView(Engine& engine, ViewProbe& probe, int32_t id) {
  GameObject& o = engine.CreateObject("Relay" + std::to_string(id));
  probe.view = &o.AddComponent<NetworkView>();
  probe.view->SetViewId(id);
  probe.view->On<int32_t>("Step", [&probe](int32_t i) { probe.got.push_back("Step " + std::to_string(i)); });
  probe.view->On<float, float>("SendToken", [&probe](float x, float y) {
    // std::to_string prints six decimals, so 1.5 and 2 give "SendToken 1.500000 2.000000".
    probe.got.push_back("SendToken " + std::to_string(x) + " " + std::to_string(y));
  });
  probe.view->OnRaw("Who", [&probe](const wire::RpcArgs&, const CallInfo& info) {
    probe.got.push_back("Who from " + std::to_string(info.senderActor));
  });
}

}  // namespace khela::roomtest
