// A headless room peer for the end-to-end test: it signs up on a real khela-server
// over WebSocket, meets another peer in a room through the game's RoomClient and
// exchanges calls with it.
//
//   room_peer host URL EMAIL ROOM COUNT   creates ROOM (2 players), waits for the guest,
//                                         sends "Ping"(i) for i in 0..COUNT-1 and expects
//                                         "Pong"(i) back, each once and in order; then leaves
//   room_peer guest URL EMAIL ROOM COUNT  joins ROOM (retrying while it does not exist yet),
//                                         answers every "Ping"(i) with "Pong"(i), expects the
//                                         pings in order, and ends when the host leaves
//
// Prints "OK <role>" and exits 0 on success; 1 on a wrong result, 3 when a step takes
// longer than its limit.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/client/rooms/network_view.h"
#include "platform/client/rooms/room_client.h"
#include "platform/client/service_connection.h"
#include "platform/client/websocket_transport.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/log/log.h"

using namespace khela;

namespace {

constexpr int32_t kView = 7;

[[noreturn]] void Fail(const std::string& why, int code = 1) {
  std::cerr << "room_peer: " << why << "\n";
  std::exit(code);
}

// Runs frames until `done` holds, at most `seconds` of wall time.
void RunUntil(Engine& engine, const std::function<bool()>& done, const char* what, double seconds = 20.0) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) Fail(std::string(what) + ": not in time", 3);
    engine.Tick(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // frame pacing of this tool
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) Fail("usage: room_peer host|guest URL EMAIL ROOM COUNT", 2);
  const std::string role = argv[1], url = argv[2], email = argv[3], room = argv[4];
  const int count = std::atoi(argv[5]);
  const bool host = role == "host";
  if (!host && role != "guest") Fail("role must be host or guest", 2);
  Log::SetStderr(false);

  Engine engine;
  ServiceConnection conn(engine.dispatcher(), [url] { return MakeWebSocketTransport(url); });
  RoomClient rooms(engine, conn, [&conn] { return conn.CheckDependencies(); });

  auto signup = conn.CreateUserWithEmail(email, "secret123");
  RunUntil(engine, [&] { return signup.IsCompleted(); }, "sign-up");
  if (signup.IsFaulted()) Fail("sign-up: " + signup.error().message);

  GameObject& relay = engine.CreateObject("Relay");
  NetworkView& view = relay.AddComponent<NetworkView>();
  view.SetViewId(kView);
  std::vector<int> got;
  bool wrongSender = false;
  view.OnRaw(host ? "Pong" : "Ping", [&](const wire::RpcArgs& args, const CallInfo& info) {
    if (args.size() != 1 || !std::holds_alternative<int32_t>(args[0])) Fail("mistyped call");
    if (info.senderActor != (host ? 2 : 1)) wrongSender = true;
    int32_t i = std::get<int32_t>(args[0]);
    got.push_back(i);
    if (!host) view.Send("Pong", {i});
  });
  bool hostLeft = false;
  rooms.playerLeft.Add([&](const RoomPlayer& p) { hostLeft = hostLeft || p.actor == 1; });
  int joinFailures = 0;
  rooms.joinRoomFailed.Add([&](int code, const std::string& message) {
    if (code != static_cast<int>(wire::RoomError::NotFound)) Fail("join: " + message);
    ++joinFailures;
  });
  rooms.createRoomFailed.Add([&](int, const std::string& message) { Fail("create: " + message); });
  bool left = false;
  rooms.leftRoom.Add([&] { left = true; });

  if (!rooms.ConnectUsingSettings()) Fail("connect refused");
  RunUntil(engine, [&] { return rooms.state() == ClientState::ConnectedToMaster; }, "connected to master");

  if (host) {
    RoomCreateOptions o;
    o.maxPlayers = 2;
    rooms.CreateRoom(room, o);
    RunUntil(engine, [&] { return rooms.InRoom() && rooms.PlayerCount() == 2; }, "guest arrival", 30);
    for (int i = 0; i < count; ++i)
      if (!view.Send("Ping", {int32_t(i)})) Fail("send");
    RunUntil(engine, [&] { return static_cast<int>(got.size()) >= count; }, "pongs");
  } else {
    RunUntil(engine, [&] {
      if (rooms.state() == ClientState::ConnectedToMaster) rooms.JoinRoom(room);
      return rooms.InRoom();
    }, "join", 30);
    if (rooms.LocalActorNumber() != 2) Fail("guest is actor " + std::to_string(rooms.LocalActorNumber()));
    RunUntil(engine, [&] { return static_cast<int>(got.size()) >= count && hostLeft; }, "pings and the host leaving");
  }
  for (int i = 0; i < count; ++i)
    if (got[i] != i) Fail("call " + std::to_string(i) + " arrived as " + std::to_string(got[i]));
  if (static_cast<int>(got.size()) != count) Fail("extra calls: " + std::to_string(got.size()));
  if (wrongSender) Fail("a call came from the wrong actor");

  rooms.LeaveRoom(false);
  RunUntil(engine, [&] { return left; }, "left room");
  std::cout << "OK " << role << " " << count << " calls" << (joinFailures ? " after retries" : "") << std::endl;
  return 0;
}
