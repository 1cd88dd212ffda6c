// The staked games under load, the server in a child process, players here over
// loopback WebSocket:
//   BM_LoopbackDuelSpins   duel spins refereed and booked per second (each a draw, one
//                          wallet transaction with two ledger rows, two calls out), rooms
//                          spinning side by side; the wheel's running time is set to 0
//   BM_LoopbackBoardInput  the latency of a board input (a throw or a move) from the
//                          sender's request to the server's call arriving at the other
//                          device, p50/p99, beside a plain relayed call's as the baseline
//                          (the difference is what the room logic adds)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "forked_server.h"
#include "loopback.h"
#include "platform/services/wire/rooms.h"
#include "rules/board_rules.h"
#include "server/games/games.h"
#include "server/rooms/room_service.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using nlohmann::json;

namespace khela::bench {
namespace {

// A blocking WebSocket player: requests wait for their own answer; events are read in
// order and skipped or awaited.
class SyncPlayer {
 public:
  SyncPlayer(net::io_context& ioc, uint16_t port, const std::string& email) : ws_(ioc) {
    OpenLink(ws_, port);
    json acc = Request({{"op", "auth.signUp"}, {"email", email}, {"password", "secret123"}});
    id = acc.value("playerId", "");
    Request({{"op", "db.setRaw"}, {"path", "users/" + id},
             {"json", json{{"Name", "B"}, {"CoinData", "50"}}.dump()}});
  }
  void Send(json req) {
    req["id"] = ++nextId_;
    ws_.write(net::buffer(req.dump()));
  }
  json Read() {
    buf_.clear();
    ws_.read(buf_);
    return json::parse(beast::buffers_to_string(buf_.data()));
  }
  // Sends and waits for the answer, skipping events.
  json Request(json req) { return BlockingRequest(ws_, buf_, nextId_, std::move(req)); }
  // The next server call of `method` (earlier frames skipped); its arguments.
  wire::RpcArgs Await(const std::string& method) {
    for (;;) {
      json f = Read();
      if (f.value("event", "") == "room.call" && f["method"] == method) return *wire::DecodeArgs(f["args"]);
    }
  }
  json RoomRequest(const std::string& method, wire::RpcArgs args = {}) {
    return Request({{"op", "room.request"}, {"method", method}, {"args", wire::EncodeArgs(args)}});
  }
  std::string id;

 private:
  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buf_;
  int64_t nextId_ = 0;
};

ForkedServer::Setup Games() {
  return [](ServerCore&, rooms::RoomService& service) {
    games::GameConfig config;
    config.duelPrizes = {1, 1};  // balances never run out
    config.duelMinimumBalance = 0;
    config.wheelSecondsPerTurn = 0;  // no wait for the wheel
    config.idleSeconds = 3600;
    games::RegisterGames(service.lobby(), config);
  };
}

void BM_LoopbackDuelSpins(benchmark::State& state) {
  const int rooms = static_cast<int>(state.range(0));
  const int spinsPerRoom = 200;
  ForkedServer server(UnlimitedCalls(), Games());
  net::io_context ioc;
  std::vector<std::unique_ptr<SyncPlayer>> players;
  for (int r = 0; r < rooms; ++r) {
    for (int k = 0; k < 2; ++k)
      players.push_back(
          std::make_unique<SyncPlayer>(ioc, server.port(), "d" + std::to_string(r) + "-" + std::to_string(k) + "@b.x"));
    players[2 * r]->Request({{"op", "room.create"}, {"name", "duel" + std::to_string(r)}, {"options", {{"logic", "duel"}}}});
    players[2 * r + 1]->Request({{"op", "room.join"}, {"name", "duel" + std::to_string(r)}});
  }
  int64_t spins = 0;
  for (auto _ : state) {
    std::vector<std::thread> drivers;
    for (int r = 0; r < rooms; ++r)
      drivers.emplace_back([&, r] {
        for (int i = 0; i < spinsPerRoom; ++i) players[2 * r + i % 2]->RoomRequest("Spin");
      });
    for (auto& t : drivers) t.join();
    spins += int64_t(rooms) * spinsPerRoom;
  }
  state.counters["spins/s"] = benchmark::Counter(static_cast<double>(spins), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoopbackDuelSpins)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two players in a board room at stake 0 play on the rules' model: Blue's and Green's
// inputs alternate as the rules say; each input's latency is timed at the other device.
struct BoardPair {
  SyncPlayer& blue;
  SyncPlayer& green;
  int room = 0;
  rules::Board board;
  rules::Colour turn = rules::Colour::Blue;
  int sixes = 0;

  void NewRoom() {
    const std::string name = "board" + std::to_string(++room);
    blue.Request({{"op", "room.create"}, {"name", name}, {"options", {{"logic", "board"}, {"stake", 0}}}});
    green.Request({{"op", "room.join"}, {"name", name}});
    board = {};
    turn = rules::Colour::Blue;
    sixes = 0;
  }
  void Leave() {
    blue.Request({{"op", "room.leave"}});
    green.Request({{"op", "room.leave"}});
  }
  // One input of the player due; returns its latency at the other device (ns).
  int64_t Input() {
    SyncPlayer& me = turn == rules::Colour::Blue ? blue : green;
    SyncPlayer& other = turn == rules::Colour::Blue ? green : blue;
    const int64_t t0 = NowNs();
    me.Send({{"op", "room.request"}, {"method", "Roll"}, {"args", json::array()}});
    const wire::RpcArgs roll = other.Await("RPCRoll");
    const int64_t latency = NowNs() - t0;
    me.Await("RPCRoll");
    const int face = std::get<int32_t>(roll[0]);
    const auto movable = rules::MovableTokens(board, turn, face);
    const rules::ThrowDecision d = rules::DecideThrow(face, sixes, movable.size());
    sixes = d.sixes;
    switch (d.result) {
      case rules::ThrowResult::ThreeSixes:
      case rules::ThrowResult::NoMove: Pass(); break;
      case rules::ThrowResult::NoMoveThrowAgain: break;
      case rules::ThrowResult::PlayLone: Moved(movable.front(), face); break;
      case rules::ThrowResult::Choose: {
        me.Send({{"op", "room.request"}, {"method", "Move"},
                 {"args", wire::EncodeArgs({movable.front(), 0.0f, 0.0f})}});
        other.Await("SendToken");
        Moved(movable.front(), face);
        break;
      }
    }
    return latency;
  }
  void Moved(int token, int face) {
    rules::ApplyMove(board, turn, token, face);
    if (!rules::ThrowsAgain(face)) Pass();
  }
  void Pass() {
    sixes = 0;
    turn = rules::NextColour(turn, {rules::Colour::Blue, rules::Colour::Green});
  }
  bool Over() const { return rules::HasFinished(board, rules::Colour::Blue) || rules::HasFinished(board, rules::Colour::Green); }
};

void BM_LoopbackBoardInput(benchmark::State& state) {
  ForkedServer server(UnlimitedCalls(), Games());
  net::io_context ioc;
  SyncPlayer blue(ioc, server.port(), "blue@b.x"), green(ioc, server.port(), "green@b.x");
  BoardPair pair{blue, green, 0, {}, rules::Colour::Blue, 0};
  pair.NewRoom();
  std::vector<int64_t> board, relay;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      board.push_back(pair.Input());
      if (pair.Over()) {
        pair.Leave();
        pair.NewRoom();
      }
    }
  }
  // The baseline: a plain room, the same two sockets, a relayed call.
  pair.Leave();
  blue.Request({{"op", "room.create"}, {"name", "plain"}});
  green.Request({{"op", "room.join"}, {"name", "plain"}});
  for (size_t i = 0; i < board.size(); ++i) {
    const int64_t t0 = NowNs();
    blue.Send({{"op", "room.call"}, {"view", 1}, {"method", "Tap"}, {"args", wire::EncodeArgs({1})}});
    green.Await("Tap");
    relay.push_back(NowNs() - t0);
    blue.Read();  // the call's answer
  }
  state.counters["board_p50_us"] = PercentileUs(board, 50);
  state.counters["board_p99_us"] = PercentileUs(board, 99);
  state.counters["relay_p50_us"] = PercentileUs(relay, 50);
  state.counters["relay_p99_us"] = PercentileUs(relay, 99);
}
BENCHMARK(BM_LoopbackBoardInput)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace khela::bench

BENCHMARK_MAIN();
