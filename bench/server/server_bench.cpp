// Database writes and reads per second through the core's op path (frames in,
// frames out, SQLite WAL with synchronous=FULL), and transactions per second on
// one hot balance: server wallet operations and client compare-and-set. Rates are
// per wall-clock second: a write waits for its fsync.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <vector>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "server/core/server_core.h"
#include "server/program/core_assembly.h"
#include "server/db/database.h"
#include "server/db/sqlite/sqlite_database.h"
#include "server/wallet/wallet.h"

namespace khela {
namespace {

using nlohmann::json;

struct Fixture {
  Fixture() {
    std::string t = (std::filesystem::temp_directory_path() / "khela-bench-XXXXXX").string();
    dir = mkdtemp(t.data());
    ServerConfig c;
    c.data_dir = dir;
    c.minimum_password_cost = true;
    core = AssembleCore(c);
    conn = core->Connect([this](std::string f) { last = std::move(f); });
    Call("auth.signUp", {{"email", "bench@example.com"}, {"password", "secret1"}});
    player = json::parse(last)["result"]["playerId"];
    Call("db.setRaw", {{"path", "users/" + player}, {"json", R"({"Name":"B","CoinData":"50"})"}});
    core->wallet().Register("bench.tick", [](WalletTxn& t, const Session&, const json& a) {
      t.Change(a["player"].get<std::string>(), 1, CoinForm::Number, "bench");
      return json::object();
    });
  }
  ~Fixture() {
    conn.reset();
    core.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Call(const std::string& op, json args) {
    args["op"] = op;
    args["id"] = ++id;
    conn->Receive(args.dump());
  }
  std::filesystem::path dir;
  std::unique_ptr<ServerCore> core;
  std::shared_ptr<ServerConnection> conn;
  std::string last, player;
  int id = 0;
};

void BM_DbSet(benchmark::State& state) {
  Fixture f;
  int i = 0;
  for (auto _ : state) f.Call("db.set", {{"path", "users/" + f.player + "/Bench/" + std::to_string(i++ % 1000)}, {"value", i}});
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DbSet)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DbGet(benchmark::State& state) {
  Fixture f;
  for (int i = 0; i < 100; ++i) f.Call("db.set", {{"path", "users/" + f.player + "/Bench/" + std::to_string(i)}, {"value", i}});
  int i = 0;
  for (auto _ : state) {
    f.Call("db.get", {{"path", "users/" + f.player + "/Bench/" + std::to_string(i++ % 100)}});
    benchmark::DoNotOptimize(f.last);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DbGet)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_HotBalanceWalletOp(benchmark::State& state) {
  Fixture f;
  json args = {{"player", f.player}};
  for (auto _ : state) f.core->wallet().Run("bench.tick", Session{}, args);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HotBalanceWalletOp)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_HotValueClientTransaction(benchmark::State& state) {
  Fixture f;
  std::string path = "users/" + f.player + "/Counter";
  int value = 0;
  f.Call("db.set", {{"path", path}, {"value", 0}});
  for (auto _ : state) {
    f.Call("db.transaction", {{"ops", {{{"path", path}, {"expect", value}, {"value", value + 1}}}}});
    ++value;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HotValueClientTransaction)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Durable writes from many connections at once, each waiting for its own answer:
// the group commit shares one fsync among the writes that arrive during the last.
void BM_ConcurrentDbSet(benchmark::State& state) {
  static Fixture* shared = nullptr;  // one server for every run, left to the process's exit
  static std::string token;
  static std::atomic<long> commits{0}, grouped{0};
  if (state.thread_index() == 0) {
    commits = 0;
    grouped = 0;
  }
  if (state.thread_index() == 0 && !shared) {
    shared = new Fixture();
    shared->core->database().SetCommitHook([](int writes) {
      ++commits;
      grouped += writes;
    });
    shared->Call("auth.signIn", {{"email", "bench@example.com"}, {"password", "secret1"}});
    token = json::parse(shared->last)["result"]["token"];
  }
  // Every thread's loop starts together, after the setup above.
  std::shared_ptr<ServerConnection> conn;
  int i = 0;
  for (auto _ : state) {
    if (!conn) {
      conn = shared->core->Connect([](std::string) {});
      conn->Receive(json{{"id", 1}, {"op", "auth.resume"}, {"token", token}}.dump());
    }
    conn->Receive(json{{"id", ++i},
                       {"op", "db.set"},
                       {"path", "users/" + shared->player + "/W/" + std::to_string(state.thread_index()) + "_" +
                                    std::to_string(i % 1000)},
                       {"value", std::string(64, 'x')}}
                      .dump());
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0)
    state.counters["writes_per_commit"] = commits ? static_cast<double>(grouped) / static_cast<double>(commits) : 0;
  conn.reset();
}
BENCHMARK(BM_ConcurrentDbSet)->Unit(benchmark::kMicrosecond)->UseRealTime()->Threads(1)->Threads(16)->Threads(64);

// The writer's own time per write: what one write costs inside the database's
// writer (its savepoint, the rows it replaces and inserts), measured without the
// wait for the commit. Each batch of 64 writes joins one group; the clock stops
// while the group is committed. This is the part of a write no other write can
// share, so it bounds the writes per second whatever the disk.
void BM_WriterTimePerWrite(benchmark::State& state) {
  std::string t = (std::filesystem::temp_directory_path() / "khela-bench-XXXXXX").string();
  std::filesystem::path dir = mkdtemp(t.data());
  {
    SqliteDatabase db(dir / "khela.db");
    const std::string value(64, 'x');
    long n = 0;
    for (auto _ : state) {
      Database::Deferral deferral(db);
      for (int i = 0; i < 64; ++i, ++n)
        db.Transact([&](DbTxn& txn) { txn.Put(DbPath({"users", "p1", "W", "c" + std::to_string(n)}), value); });
      state.PauseTiming();
      std::mutex mu;
      std::condition_variable cv;
      bool durable = false;
      deferral.OnDurable([&](CommitOutcome, const std::vector<DbPath>&) {
        std::lock_guard lock(mu);
        durable = true;
        cv.notify_all();
      });
      std::unique_lock lock(mu);
      cv.wait(lock, [&] { return durable; });
      state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 64);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_WriterTimePerWrite)->Unit(benchmark::kMicrosecond);

// One write fanned out to 1,000 listening connections (in-process, no socket):
// the server's share of the listener notification latency. Each iteration waits
// for the last notification; "write_us" is the write's own answer (its commit and
// fsync), "fanout_us" the time from that answer to the last notification. The
// argument adds listeners on other nodes, which a change must not cost anything.
void BM_WriteWithThousandListeners(benchmark::State& state) {
  Fixture f;
  std::string path = "users/" + f.player + "/Watched";
  f.Call("db.set", {{"path", path}, {"value", 0}});
  std::string token;
  std::atomic<long> delivered{0};
  std::vector<std::shared_ptr<ServerConnection>> conns;
  // Every listener belongs to the same player on its own connection.
  f.Call("auth.signIn", {{"email", "bench@example.com"}, {"password", "secret1"}});
  token = json::parse(f.last)["result"]["token"];
  for (int i = 0; i < 1000; ++i) {
    auto c = f.core->Connect([&delivered](std::string) { ++delivered; });
    c->Receive(json{{"id", 1}, {"op", "auth.resume"}, {"token", token}}.dump());
    c->Receive(json{{"id", 2}, {"op", "db.listen"}, {"path", path}}.dump());
    conns.push_back(c);
  }
  // Listeners elsewhere, 1,000 a connection, some on siblings that share a prefix.
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    if (i % 1000 == 0) {
      conns.push_back(f.core->Connect([](std::string) {}));
      conns.back()->Receive(json{{"id", 1}, {"op", "auth.resume"}, {"token", token}}.dump());
    }
    std::string other = "users/" + f.player + (i % 2 ? "/Watched" : "/Other") + std::to_string(i);
    conns.back()->Receive(json{{"id", 2}, {"op", "db.listen"}, {"path", other}}.dump());
  }
  // The writer's own connection notes when its answer arrives.
  std::chrono::steady_clock::time_point t1;
  auto writer = f.core->Connect([&t1](std::string) { t1 = std::chrono::steady_clock::now(); });
  writer->Receive(json{{"id", 1}, {"op", "auth.resume"}, {"token", token}}.dump());
  int v = 0;
  double write_s = 0, fanout_s = 0;
  for (auto _ : state) {
    delivered = 0;
    auto t0 = std::chrono::steady_clock::now();
    writer->Receive(json{{"id", ++v}, {"op", "db.set"}, {"path", path}, {"value", v}}.dump());
    while (delivered.load() < 1000) std::this_thread::yield();
    auto t2 = std::chrono::steady_clock::now();
    write_s += std::chrono::duration<double>(t1 - t0).count();
    fanout_s += std::chrono::duration<double>(t2 - t1).count();
  }
  auto n = static_cast<double>(state.iterations());
  state.counters["write_us"] = write_s / n * 1e6;
  state.counters["fanout_us"] = fanout_s / n * 1e6;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteWithThousandListeners)->Unit(benchmark::kMicrosecond)->UseRealTime()->Arg(0)->Arg(20000);

}  // namespace
}  // namespace khela

BENCHMARK_MAIN();
