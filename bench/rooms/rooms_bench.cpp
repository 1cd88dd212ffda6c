// The room service under load.
//
// Loopback (server in a child process, players here over WebSocket):
//   BM_LoopbackRelay       calls relayed per second with 1,000 rooms of two players, and
//                          the relay latency (send to arrival at the other member) p50/p99
//   BM_LoopbackJoinRandom  random joins per second, many players asking at once
//   BM_LoopbackMemory      the server's resident memory per connected player in a room
// The lobby alone (no socket, no JSON frames), the baseline of the two above:
//   BM_LobbyRelay, BM_LobbyJoinRandom
//
// The loopback server lifts the per-connection call limit: these measure the relay,
// not the flood guard.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "forked_server.h"
#include "loopback.h"
#include "server/core/server_core.h"
#include "server/program/core_assembly.h"
#include "server/rooms/lobby.h"
#include "server/rooms/room_service.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using nlohmann::json;

namespace khela::bench {
namespace {

// One player: a WebSocket client. Set-up runs synchronously on the benchmark thread;
// then reads run on the io threads and sends are posted to the player's strand.
class Player : public std::enable_shared_from_this<Player> {
 public:
  using FrameFn = std::function<void(Player&, std::string_view)>;

  // Two threads run the io_context. The strand makes one player's handlers run one at a time, so
  // the write queue needs no lock.
  explicit Player(net::io_context& ioc) : ws_(net::make_strand(ioc)) {}

  void Connect(uint16_t port) {
    OpenLink(ws_, port);
  }

  // A request answered before any other frame is read (set-up only).
  json Request(json req) { return BlockingRequest(ws_, buf_, nextId_, std::move(req)); }

  // From here on the asynchronous read owns `buf_`, so Request, which reads into the same buffer,
  // must not be used any more.
  void StartReading(FrameFn fn) {
    onFrame_ = std::move(fn);
    buf_.clear();
    Read();
  }

  // Posted to the player's strand; frames go out in the order they were sent.
  void Send(std::string frame) {
    // The shared pointer keeps the player alive until the handler has run. A frame sent during a
    // write is only queued, and the write's completion picks it up.
    net::post(ws_.get_executor(), [self = shared_from_this(), f = std::move(frame)]() mutable {
      self->queue_.push_back(std::move(f));
      if (!self->writing_) self->WriteNext();
    });
  }

  // Builds the frame without sending it. The arguments are copied, and the id and op are set last,
  // so they replace any members of the same name.
  std::string Call(std::string_view op, const json& args) {
    json req = args;
    req["id"] = ++nextId_;
    req["op"] = op;
    return req.dump();
  }

  // Closes the TCP socket without a WebSocket closing handshake. The pending read then ends with
  // an error and is not started again, which lets the io threads run out of work.
  void Close() {
    net::post(ws_.get_executor(), [self = shared_from_this()] {
      beast::error_code ec;
      beast::get_lowest_layer(self->ws_).socket().close(ec);
    });
  }

  // Position in Field's player list, and also in its list of frame handlers.
  int index = 0;

 private:
  void Read() {
    ws_.async_read(buf_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return;
      auto data = self->buf_.cdata();
      // The view points into `buf_`, so a handler must copy what it wants to keep. The buffer is
      // emptied only after the handler returns, and only then does the next read start.
      self->onFrame_(*self, std::string_view(static_cast<const char*>(data.data()), data.size()));
      self->buf_.consume(self->buf_.size());
      self->Read();
    });
  }
  // A Beast stream allows one asynchronous write at a time, so each completion starts the next.
  // The frame stays at the front of the queue until its write is done, because the buffer refers
  // to its bytes, and pushing to the back of a deque does not move them.
  void WriteNext() {
    writing_ = true;
    ws_.async_write(net::buffer(queue_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
      self->queue_.pop_front();
      // After an error the chain stops here, and frames still queued are not written by it.
      if (ec || self->queue_.empty()) {
        self->writing_ = false;
        return;
      }
      self->WriteNext();
    });
  }

  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buf_;
  std::deque<std::string> queue_;
  bool writing_ = false;
  int64_t nextId_ = 0;
  FrameFn onFrame_;
};

// Players of one benchmark: a child-process server, io threads, signed-in players.
class Field {
 public:
  // The work guard keeps run() from returning while no player has anything pending, as during
  // set-up.
  explicit Field(rooms::LobbyLimits limits = UnlimitedCalls()) : server_(limits), guard_(ioc_.get_executor()) {
    for (int i = 0; i < 2; ++i) threads_.emplace_back([this] { ioc_.run(); });
  }
  ~Field() {
    // The order matters: closing the sockets ends the pending reads, dropping the guard lets run()
    // return, and only then can the joins finish.
    for (auto& p : players) p->Close();
    guard_.reset();
    for (auto& t : threads_) t.join();
    players.clear();  // before the io_context their sockets belong to
  }

  // Connects and signs up on the calling thread, and returns before any asynchronous read, so the
  // caller can still make requests. The frame handler is kept until Start.
  Player& Add(Player::FrameFn onFrame) {
    auto p = std::make_shared<Player>(ioc_);
    p->index = static_cast<int>(players.size());
    p->Connect(server_.port());
    p->Request({{"op", "auth.signUp"}, {"email", "p" + std::to_string(p->index) + "@bench.example"},
                {"password", "secret123"}});
    players.push_back(p);
    pending_.push_back(std::move(onFrame));
    return *p;
  }
  // Reads start once set-up requests are done (the server pings idle links).
  void Start(Player& p) { p.StartReading(pending_[p.index]); }

  const ForkedServer& server() const { return server_; }
  std::vector<std::shared_ptr<Player>> players;

 private:
  // Declared first, so the child is forked before the constructor body starts the io threads, and
  // is stopped after everything else here is gone.
  ForkedServer server_;
  net::io_context ioc_;
  net::executor_work_guard<net::io_context::executor_type> guard_;
  std::vector<std::thread> threads_;
  std::vector<Player::FrameFn> pending_;
};

// Waits for a count to reach a target, woken by the io threads.
struct Countdown {
  std::mutex mu;
  std::condition_variable cv;
  int64_t count = 0;
  int64_t target = 0;
  // Must come before the work it counts is sent, since it resets the count and would lose hits
  // that came earlier.
  void Arm(int64_t n) {
    std::lock_guard lock(mu);
    count = 0;
    target = n;
  }
  void Hit() {
    std::lock_guard lock(mu);
    // Wakes the waiter exactly once, at the target. Later hits are harmless because Wait tests for
    // at least the target.
    if (++count == target) cv.notify_all();
  }
  // Returns at once when the target has already been reached, and false after 60 seconds without
  // it.
  bool Wait() {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, std::chrono::seconds(60), [&] { return count >= target; });
  }
};

// A plain text search, so the io threads need not parse each frame. It relies on answers carrying
// an "ok" member.
bool IsResponse(std::string_view f) { return f.find("\"ok\":") != std::string_view::npos; }

// Closed loop: every room keeps `window` calls in flight from its first player to its
// second; each arrival lets the sender send the next, until each room has sent
// `perRoom` calls in this iteration.
void BM_LoopbackRelay(benchmark::State& state) {
  const int rooms = static_cast<int>(state.range(0));
  const int perRoom = 20;
  const int window = 4;
  Countdown arrived;
  std::mutex latMu;
  std::vector<int64_t> latencies;
  // Room for 4,194,304 samples, so the vector does not reallocate during the run until it holds
  // more than that.
  latencies.reserve(1 << 22);
  std::vector<std::atomic<int>> sent(rooms);
  // Declared after the counters and the latency list, so its destructor joins the io threads while
  // these still exist.
  Field field;
  auto sendOne = [&field](int room) {
    // Players 2 * room and 2 * room + 1 share a room: room 3 has players 6, the sender, and 7, the
    // receiver.
    Player& sender = *field.players[2 * room];
    // The send time travels inside the call. Both players live in this process and read the same
    // steady clock, so the receiver can subtract it directly.
    sender.Send(sender.Call("room.call", {{"view", 1}, {"method", "Move"},
                                          {"args", json::array({{{"s", std::to_string(NowNs())}}})}}));
  };
  auto onFrame = [&](Player& p, std::string_view f) {
    // Also drops the answers to the sender's own calls, so only arrivals are timed and counted.
    if (f.find("\"event\":\"room.call\"") == std::string_view::npos) return;
    size_t at = f.find("{\"s\":\"");
    if (at == std::string_view::npos) return;
    // The marker is 6 characters long, so the digits start at `at` + 6. Twenty characters are
    // enough for a 64-bit number, and stoll stops at the closing quote.
    int64_t lat = NowNs() - std::stoll(std::string(f.substr(at + 6, 20)));
    {
      std::lock_guard lock(latMu);
      latencies.push_back(lat);
    }
    int room = p.index / 2;
    // fetch_add returns the old value. Starting from 4, the first 16 arrivals see 4 to 19 and each
    // send another call; the last 4 see 20 to 23 and send nothing. That makes 4 + 16 = 20 calls
    // for the room.
    if (sent[room].fetch_add(1) < perRoom) sendOne(room);
    // Comes last, so that once Wait returns, every arrival has already updated `sent` and the next
    // iteration can reset it.
    arrived.Hit();
  };
  for (int r = 0; r < rooms; ++r) {
    Player& a = field.Add(onFrame);
    // The answer is awaited before the second player is added, so the room exists when the join
    // asks for it by name.
    a.Request({{"op", "room.create"}, {"name", "r" + std::to_string(r)}, {"options", {{"maxPlayers", 2}}}});
    field.Start(a);
    Player& b = field.Add(onFrame);
    b.Request({{"op", "room.join"}, {"name", "r" + std::to_string(r)}});
    field.Start(b);
  }
  for (auto _ : state) {
    arrived.Arm(int64_t(rooms) * perRoom);
    // The opening window sent below is counted in advance, before the first arrival can look at
    // the counter.
    for (int r = 0; r < rooms; ++r) sent[r] = window;
    // Goes round all rooms once per step, so every room gets its first call before any gets its
    // second from this loop.
    for (int k = 0; k < window; ++k)
      for (int r = 0; r < rooms; ++r) sendOne(r);
    if (!arrived.Wait()) {
      state.SkipWithError("calls did not all arrive");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * rooms * perRoom);
  // Needed because after a timeout the io threads may still be adding latencies.
  std::lock_guard lock(latMu);
  if (!latencies.empty()) {
    state.counters["p50_us"] = PercentileUs(latencies, 50);
    state.counters["p99_us"] = PercentileUs(latencies, 99);
  }
}
BENCHMARK(BM_LoopbackRelay)->Arg(1000)->MinTime(3.0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoopbackJoinRandom(benchmark::State& state) {
  const int pairs = static_cast<int>(state.range(0));
  Countdown answered;
  std::atomic<int64_t> joinFailures{0};
  Field field;
  auto onFrame = [&](Player&, std::string_view f) {
    // Room events carry no answer and must not count towards the target.
    if (!IsResponse(f)) return;
    // A refused request still counts as answered, so it shows up in the failure counter instead of
    // stalling the wait. Refused creates and leaves are counted here too.
    if (f.find("\"ok\":false") != std::string_view::npos) ++joinFailures;
    answered.Hit();
  };
  for (int i = 0; i < 2 * pairs; ++i) field.Start(field.Add(onFrame));
  // Sends one frame from every `step`-th player, beginning at `from`, and waits for all the
  // answers. The target `pairs` fits only a step of 2: with 500 pairs, from 1 it takes players 1,
  // 3, ... 999, which is 500 answers.
  auto all = [&](int from, int step, const std::function<std::string(Player&)>& frame) {
    answered.Arm(pairs);
    for (int i = from; i < 2 * pairs; i += step) field.players[i]->Send(frame(*field.players[i]));
    return answered.Wait();
  };
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++round;
    bool ok = all(0, 2, [&](Player& p) {
      // The round number makes the names new each time, such as j2-6 for player 6 in round 2.
      return p.Call("room.create", {{"name", "j" + std::to_string(round) + "-" + std::to_string(p.index)},
                                    {"options", {{"maxPlayers", 2}}}});
    });
    state.ResumeTiming();
    // The only timed step, from the first join sent to the last answer. It is skipped when the
    // rooms could not be created.
    ok = ok && all(1, 2, [](Player& p) { return p.Call("room.joinRandom", json::object()); });
    state.PauseTiming();
    // Both halves leave, so twice as many answers are due, and the next round starts with every
    // player out of a room.
    answered.Arm(2 * pairs);
    for (auto& p : field.players) p->Send(p->Call("room.leave", json::object()));
    ok = ok && answered.Wait();
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("answers missing");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * pairs);
  state.counters["failed_joins"] = static_cast<double>(joinFailures.load());
}
BENCHMARK(BM_LoopbackJoinRandom)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoopbackMemory(benchmark::State& state) {
  const int players = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Each iteration gets its own server process, so memory kept from an earlier one does not blur
    // the baseline.
    Field field;
    auto ignore = [](Player&, std::string_view) {};
    // A first player warms the server (database, sign-in, first room) before the baseline.
    Player& warm = field.Add(ignore);
    warm.Request({{"op", "room.create"}, {"name", "warm"}});
    field.Start(warm);
    const int64_t before = field.server().ResidentBytes();
    for (int i = 0; i < players; ++i) {
      Player& p = field.Add(ignore);
      // Even players open a room and the odd one after each joins it: 4 creates m4 and 5 joins m4.
      // 2,000 players make 1,000 rooms.
      if (i % 2 == 0)
        p.Request({{"op", "room.create"}, {"name", "m" + std::to_string(i)}, {"options", {{"maxPlayers", 2}}}});
      else
        p.Request({{"op", "room.join"}, {"name", "m" + std::to_string(i - 1)}});
      field.Start(p);
    }
    const int64_t after = field.server().ResidentBytes();
    // Each player's figure therefore includes half a room.
    state.counters["bytes_per_player"] = static_cast<double>(after - before) / players;
    state.counters["server_rss_mb"] = after / 1e6;
  }
}
BENCHMARK(BM_LoopbackMemory)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- the server core in-process (no socket): what one relayed call costs the core ---

void BM_CoreRelay(benchmark::State& state) {
  const int rooms = static_cast<int>(state.range(0));
  std::string dir = (std::filesystem::temp_directory_path() / "khela-rooms-core-XXXXXX").string();
  if (!::mkdtemp(dir.data())) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  {
    // The inner scope takes the core down before its data folder is removed.
    ServerConfig config;
    config.data_dir = dir + "/data";
    config.minimum_password_cost = true;
    config.sign_up_limits.email_server_wide = 1 << 30;  // every bench player signs up
    auto assembled = AssembleCore(config);
    ServerCore& core = *assembled;
    auto service = rooms::RoomService::Install(core, UnlimitedCalls());
    std::atomic<int64_t> delivered{0};
    std::vector<std::shared_ptr<ServerConnection>> conns;
    for (int i = 0; i < 2 * rooms; ++i) {
      conns.push_back(core.Connect([&](std::string f) {
        if (f.find("\"event\":\"room.call\"") != std::string::npos) ++delivered;
      }));
      auto& c = *conns.back();
      c.Receive(json{{"id", 1}, {"op", "auth.signUp"}, {"email", "c" + std::to_string(i) + "@bench.example"},
                     {"password", "secret123"}}.dump());
      // Connections 6 and 7 both get r3. The even one creates it before the odd one asks to join.
      std::string room = "r" + std::to_string(i / 2);
      if (i % 2 == 0)
        c.Receive(json{{"id", 2}, {"op", "room.create"}, {"name", room}, {"options", {{"maxPlayers", 2}}}}.dump());
      else
        c.Receive(json{{"id", 2}, {"op", "room.join"}, {"name", room}}.dump());
    }
    // Built once, so the loop times the core parsing and relaying the frame but not the client's
    // work of writing it.
    const std::string frame =
        json{{"id", 3}, {"op", "room.call"}, {"view", 1}, {"method", "Move"}, {"args", json::array({{{"i", 6}}})}}
            .dump();
    int r = 0;
    for (auto _ : state) {
      // Each call comes from a room's creator, and the rooms take turns so that the load does not
      // stay on one of them.
      conns[2 * r]->Receive(frame);
      if (++r == rooms) r = 0;
    }
    state.SetItemsProcessed(state.iterations());
    // With two members in a room, one call means one delivery. The comparison expects deliveries
    // to be made by the time Receive returns, as nothing waits for them here.
    if (delivered.load() != state.iterations()) state.SkipWithError("calls were not all delivered");
    for (auto& c : conns) c->Close();
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_CoreRelay)->Arg(1000);

// --- the lobby alone ---

void BM_LobbyRelay(benchmark::State& state) {
  const int rooms = static_cast<int>(state.range(0));
  int64_t delivered = 0;
  double now = 0;
  // The sink counts whatever the lobby sends, set-up included, which is why the check at the end
  // asks only for at least one message per call. The clock stands still at 0.
  rooms::Lobby lobby([&](rooms::ConnectionId, const json&) { ++delivered; }, [&] { return now; }, nullptr,
                     UnlimitedCalls());
  for (int r = 0; r < rooms; ++r) {
    // Connection ids start at 1, so room 3 holds connections 7 and 8.
    lobby.Create({rooms::ConnectionId(2 * r + 1), "a" + std::to_string(r)}, "r" + std::to_string(r), {});
    lobby.Join({rooms::ConnectionId(2 * r + 2), "b" + std::to_string(r)}, "r" + std::to_string(r));
  }
  // Made outside the loop, so building the arguments is not timed.
  const json view = 1, method = "Move", args = json::array({{{"i", 6}}});
  int r = 0;
  for (auto _ : state) {
    auto res = lobby.Call({rooms::ConnectionId(2 * r + 1), "a"}, view, method, args);
    benchmark::DoNotOptimize(res);
    if (++r == rooms) r = 0;
  }
  state.SetItemsProcessed(state.iterations());
  if (delivered < state.iterations()) state.SkipWithError("calls were not delivered");
}
BENCHMARK(BM_LobbyRelay)->Arg(1000);

void BM_LobbyJoinRandom(benchmark::State& state) {
  const int pairs = static_cast<int>(state.range(0));
  double now = 0;
  rooms::Lobby lobby([](rooms::ConnectionId, const json&) {}, [&] { return now; });
  rooms::RoomOptions two;
  two.maxPlayers = 2;
  for (auto _ : state) {
    state.PauseTiming();
    // Names repeat from one iteration to the next, which works only because everyone has left
    // before the next round creates them.
    for (int i = 0; i < pairs; ++i) lobby.Create({rooms::ConnectionId(2 * i + 1), "a"}, "r" + std::to_string(i), two);
    state.ResumeTiming();
    for (int i = 0; i < pairs; ++i) {
      // There is exactly one free seat for each join, so every join should succeed, and the number
      // of open rooms shrinks as the loop goes on.
      auto res = lobby.JoinRandom({rooms::ConnectionId(2 * i + 2), "b"});
      if (!res.ok()) state.SkipWithError("a random join failed");
    }
    state.PauseTiming();
    // Ids 1 to 2 * pairs cover the creators, which are odd, and the joiners, which are even.
    for (int i = 0; i < 2 * pairs; ++i) lobby.Leave({rooms::ConnectionId(i + 1), "x"}, false);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * pairs);
}
BENCHMARK(BM_LobbyJoinRandom)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace khela::bench

BENCHMARK_MAIN();
