// WebSocket text frames, read on both sides of the link. The client's reader sorts any
// text into a request, a response, an event or an invalid frame, and what it reads prints
// back (through the frame builders) to a frame it reads the same. On the server (with its
// rooms and games), two signed-in players send the input's frames: each frame gets exactly
// one response carrying its id when it names an integer id and an op (none for a call sent
// without "ack"), at most one otherwise, only on its own connection; every frame pushed is a
// JSON object, and no frame closes the connection.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_folder.h"
#include "platform/services/wire/frame.h"
#include "server/core/server_core.h"
#include "server/games/games.h"
#include "server/program/core_assembly.h"
#include "server/rooms/room_service.h"

namespace {

using nlohmann::json;
namespace wire = khela::wire;

json Without(json body, std::initializer_list<const char*> keys) {
  for (const char* k : keys) body.erase(k);
  return body;
}

void CheckClientReader(std::string_view text) {
  const wire::Frame f = wire::ParseFrame(text);
  switch (f.kind) {
    case wire::Frame::Kind::Invalid:
      FUZZ_CHECK(!f.message.empty(), "an invalid frame says why");
      return;
    case wire::Frame::Kind::Request: {
      FUZZ_CHECK(f.id.is_number_integer() && f.body.at("op") == f.name, "a request has an integer id and its op");
      if (f.id.is_number_unsigned() && f.id.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()) return;
      const wire::Frame again = wire::ParseFrame(wire::MakeRequest(f.id.get<std::int64_t>(), f.name, Without(f.body, {"id", "op"})));
      FUZZ_CHECK(again.kind == f.kind && again.name == f.name && again.body == f.body, "a request prints back the same");
      return;
    }
    case wire::Frame::Kind::Response: {
      const wire::Frame again = f.ok ? wire::ParseFrame(wire::MakeSuccess(f.id, f.result))
                                     : wire::ParseFrame(wire::MakeFailure(f.id, f.code, f.message));
      FUZZ_CHECK(again.kind == f.kind && again.ok == f.ok && again.id == f.id, "a response prints back the same");
      FUZZ_CHECK(f.ok ? again.result == f.result : (again.code == f.code && again.message == f.message),
                 "its result or failure prints back the same");
      return;
    }
    case wire::Frame::Kind::Event: {
      const wire::Frame again = wire::ParseFrame(wire::MakeEvent(f.name, Without(f.body, {"event"})));
      FUZZ_CHECK(again.kind == f.kind && again.name == f.name && again.body == f.body, "an event prints back the same");
      return;
    }
  }
}

// The server with its rooms and games, and two players whose sessions every input
// starts from (signed in again when an input ended them).
struct Server {
  std::unique_ptr<khela::ServerCore> core;
  std::shared_ptr<khela::rooms::RoomService> rooms;
  struct Account {
    std::string email, token;
  } accounts[2];
  int signUps = 0;

  Server() {
    khela::ServerConfig config;
    config.data_dir = FuzzScratchFolder("ws") / "server";
    config.now_ms = [] { return std::int64_t{1767225600000}; };
    config.random_seed = 7;
    config.minimum_password_cost = true;
    config.hash_workers = 1;
    core = khela::AssembleCore(std::move(config));
    rooms = khela::rooms::RoomService::Install(*core);
    khela::games::RegisterGames(rooms->lobby(), khela::games::GameConfig{});
  }

  static json Call(khela::ServerConnection& conn, std::vector<std::string>& pushed, json request) {
    request["id"] = 1;
    pushed.clear();
    conn.Receive(request.dump());
    for (const std::string& f : pushed) {
      json r = json::parse(f, nullptr, false);
      if (r.is_object() && r.contains("ok")) return r;
    }
    return json::object();
  }

  // Signs the connection in as account `i`: its session if it still holds, else a new sign-in
  // (or a new account when the input removed or changed the old one).
  void SignIn(khela::ServerConnection& conn, std::vector<std::string>& pushed, int i) {
    Account& a = accounts[i];
    if (!a.token.empty() && Call(conn, pushed, {{"op", "auth.resume"}, {"token", a.token}}).value("ok", false)) return;
    json r = a.email.empty() ? json::object() : Call(conn, pushed, {{"op", "auth.signIn"}, {"email", a.email}, {"password", "fuzz-pass-1"}});
    if (!r.value("ok", false)) {
      a.email = "fuzz" + std::to_string(++signUps) + "@example.com";
      r = Call(conn, pushed, {{"op", "auth.signUp"}, {"email", a.email}, {"password", "fuzz-pass-1"}});
      const std::string player = r.value("result", json::object()).value("playerId", "");
      Call(conn, pushed, {{"op", "db.setRaw"}, {"path", "users/" + player},
                          {"json", R"({"Name":"F","Gmail":"f@example.com","PhoneNumber":"0170","CoinData":"50"})"}});
    }
    a.token = r.value("result", json::object()).value("token", "");
  }
};

// Checks what one frame from `sender` brought: exactly one response to a request that
// names an integer id and an op (none for a call sent with "ack": false), at most one to
// anything else, and responses only to the sender.
void CheckAnswers(std::string_view text, const std::vector<std::string>& mine, const std::vector<std::string>& theirs) {
  // A raw NUL byte makes any text invalid JSON (the library's parser would stop at it).
  const json request = text.find('\0') == std::string_view::npos ? json::parse(text, nullptr, false) : json();
  const bool names = request.is_object() && request.contains("id") && request["id"].is_number_integer() &&
                     request.contains("op") && request["op"].is_string();
  const bool silent = names && request["op"] == "room.call" && request.value("ack", json()) == json(false);
  size_t responses = 0;
  for (const std::string& frame : mine) {
    const json out = json::parse(frame, nullptr, false);
    FUZZ_CHECK(out.is_object(), "every pushed frame is a JSON object");
    if (!out.contains("ok")) continue;
    ++responses;
    FUZZ_CHECK(out["ok"].is_boolean(), "a response says whether it succeeded");
    if (names) FUZZ_CHECK(out["id"] == request["id"], "the response carries the request's id");
  }
  if (names && !silent) FUZZ_CHECK(responses == 1, "a request gets exactly one response");
  else FUZZ_CHECK(responses <= 1, "a frame gets at most one answer");
  for (const std::string& frame : theirs) {
    const json out = json::parse(frame, nullptr, false);
    FUZZ_CHECK(out.is_object() && !out.contains("ok"), "another connection gets events only");
  }
}

// The input is up to eight frames, one a line; a line starting "B:" comes from the second
// player's connection, any other from the first's.
void CheckServerConnections(std::string_view input) {
  static Server& server = *new Server;
  std::vector<std::string> pushed[2];
  std::shared_ptr<khela::ServerConnection> conns[2];
  for (int i = 0; i < 2; ++i) {
    conns[i] = server.core->Connect([&pushed, i](std::string frame) { pushed[i].push_back(std::move(frame)); },
                                    "198.51.100." + std::to_string(7 + i));
    server.SignIn(*conns[i], pushed[i], i);
  }
  for (int n = 0; n < 8 && !input.empty(); ++n) {
    const size_t nl = input.find('\n');
    std::string_view frame = input.substr(0, nl);
    input = nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1);
    const int from = frame.substr(0, 2) == "B:" ? 1 : 0;
    if (from == 1) frame.remove_prefix(2);
    pushed[0].clear();
    pushed[1].clear();
    conns[from]->Receive(frame);
    CheckAnswers(frame, pushed[from], pushed[1 - from]);
    FUZZ_CHECK(!conns[from]->closed(), "a bad frame leaves the connection open");
  }
  for (auto& c : conns) c->Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckClientReader(text);
  CheckServerConnections(text);
  return 0;
}
