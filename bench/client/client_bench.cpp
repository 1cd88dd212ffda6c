// The client and server over loopback WebSocket: database writes and reads per
// second, listener notification latency with 1,000 listeners, transactions per
// second on one hot value, and the server's memory per idle connection.
// A real khela-server process serves every benchmark (LoopbackServer).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "loopback_server.h"
#include "platform/client/service_connection.h"
#include "platform/client/websocket_transport.h"
#include "platform/engine/dispatcher.h"
#include "platform/log/log.h"

namespace khela {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// One server, one signed-up user and the connections opened so far, shared by the benchmarks
// through W(). The whole set-up happens in the constructor, which throws when the folder, the
// first connection or the sign-up fails.
struct World {
  World() {
    Log::SetStderr(false);
    std::string tmpl = (std::filesystem::temp_directory_path() / "khela-bench-app-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    appDir = tmpl;
    // The sign-up runs on the first connection and leaves the kept sign-in in the data folder, so
    // this has to happen before another Open is of use to a benchmark.
    ServiceConnection& first = Open();
    auto up = first.CreateUserWithEmail("bench@example.com", "secret123");
    Wait(up);
    if (!up.IsCompletedSuccessfully()) throw std::runtime_error("sign-up failed: " + up.error().message);
    id = up.Result().userId;
    // BM_DbReads reads CoinData from this record and counts a missing value as a failed read.
    json record = {{"Name", "Bench"}, {"Gmail", "bench@example.com"}, {"PhoneNumber", "0"}, {"CoinData", "50"}};
    Wait(first.RootReference().Child("users").Child(id).SetRawJsonValue(record.dump()));
  }
  ~World() {
    // Connections go before the data folder they were opened on. The error_code overload keeps a
    // failed removal from throwing out of a destructor.
    conns.clear();
    std::error_code ec;
    std::filesystem::remove_all(appDir, ec);
  }

  // A new connection; every one after the first resumes the kept sign-in of the shared data folder.
  ServiceConnection& Open() {
    ServiceConnectionOptions o;
    o.dataDir = appDir;
    const std::string url = server.wsUrl();
    // The factory holds its own copy of the url, so it does not depend on this call's locals. The
    // unique_ptr keeps each connection at one address while the vector grows, which the references
    // and pointers held by the benchmarks rely on.
    conns.push_back(std::make_unique<ServiceConnection>(main, [url] { return MakeWebSocketTransport(url); }, o));
    auto check = conns.back()->CheckDependencies();
    Wait(check);
    if (!check.IsCompletedSuccessfully() || check.Result() != DependencyStatus::Available)
      throw std::runtime_error("dependency check failed");
    return *conns.back();
  }

  // Runs the main-thread queue until `done` (bounded).
  template <typename Pred>
  void PumpUntil(Pred done) {
    // The loop has no sleep of its own, so a measured latency is not rounded up to a polling
    // interval. The deadline is looked at after each drain, and passing it throws out of the
    // benchmark.
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (!done()) {
      main.Drain();
      if (Clock::now() > end) throw std::runtime_error("benchmark step did not finish in 60 s");
    }
  }
  template <typename T>
  void Wait(const Task<T>& t) {
    // Waits for completion only, whatever the outcome, so callers look at the task afterwards
    // where a fault matters.
    PumpUntil([&] { return t.IsCompleted(); });
  }

  DatabaseReference Me(ServiceConnection& c) { return c.RootReference().Child("users").Child(id); }

  // Members are destroyed in reverse order, so the connections, which are given `main`, go before
  // the dispatcher and the server.
  LoopbackServer server;
  Dispatcher main;
  std::string appDir;
  std::string id;
  std::vector<std::unique_ptr<ServiceConnection>> conns;
};

World& W() {
  // Built on the first call and kept until the process exits, so the server start and the sign-up
  // are paid once.
  static World w;
  return w;
}

// Sorts its own copy and picks the nearest rank. With 50,000 samples, p = 0.99 gives 0.99 * 49,999
// + 0.5 = 49,499.51, so index 49,499.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// Acknowledged writes per second, with `depth` writes in flight.
void BM_DbWrites(benchmark::State& state) {
  World& w = W();
  // Static because the library may call this function several times, for each argument and while
  // it settles the iteration count. One connection then serves them all.
  static ServiceConnection& c = w.Open();
  const int depth = static_cast<int>(state.range(0));
  DatabaseReference box = w.Me(c).Child("Bench");
  int64_t n = 0;
  for (auto _ : state) {
    std::vector<Task<Unit>> tasks;
    // Names wrap at 1,000, so the node stops growing there. With at most 64 writes in a batch, no
    // two in flight share a child.
    for (int i = 0; i < depth; ++i, ++n) tasks.push_back(box.Child("w" + std::to_string(n % 1000)).SetValue(n));
    // The whole batch must finish before the next starts, so the number in flight falls from
    // `depth` to zero in each iteration.
    w.PumpUntil([&] { return std::all_of(tasks.begin(), tasks.end(), [](auto& t) { return t.IsCompleted(); }); });
    for (auto& t : tasks)
      if (t.IsFaulted()) state.SkipWithError(t.error().message.c_str());
  }
  state.SetItemsProcessed(state.iterations() * depth);
}
BENCHMARK(BM_DbWrites)->Arg(1)->Arg(64)->UseRealTime();

// Reads per second, with `depth` reads in flight.
void BM_DbReads(benchmark::State& state) {
  World& w = W();
  static ServiceConnection& c = w.Open();
  const int depth = static_cast<int>(state.range(0));
  // Written by the World constructor, so it exists before the first read.
  DatabaseReference node = w.Me(c).Child("CoinData");
  for (auto _ : state) {
    std::vector<Task<DataSnapshot>> tasks;
    for (int i = 0; i < depth; ++i) tasks.push_back(node.GetValue());
    w.PumpUntil([&] { return std::all_of(tasks.begin(), tasks.end(), [](auto& t) { return t.IsCompleted(); }); });
    for (auto& t : tasks)
      if (t.IsFaulted() || !t.Result().Exists()) state.SkipWithError("read failed");
  }
  state.SetItemsProcessed(state.iterations() * depth);
}
BENCHMARK(BM_DbReads)->Arg(1)->Arg(64)->UseRealTime();

// From a write being issued to each of 1,000 listeners (on 20 connections) seeing it
// on the main thread.
void BM_ListenerLatency1000(benchmark::State& state) {
  World& w = W();
  constexpr int kListeners = 1000, kConns = 20;
  // Kept between calls, so the 20 connections are opened once. The first of them is also the
  // writer.
  static std::vector<ServiceConnection*> watchers;
  if (watchers.empty())
    for (int i = 0; i < kConns; ++i) watchers.push_back(&w.Open());
  ServiceConnection& writer = *watchers[0];
  DatabaseReference hot = w.Me(writer).Child("Hot");
  // Stored before any listener is added, so that the first call of each carries -1 and matches
  // `expect`.
  w.Wait(hot.SetValue(-1));

  int64_t expect = -1;
  int seen = 0;
  Clock::time_point issued;
  std::vector<double> latencies;
  std::vector<std::pair<ServiceConnection*, ValueListenerId>> ids;
  for (int i = 0; i < kListeners; ++i) {
    ServiceConnection* c = watchers[i % kConns];
    // The callback refers to locals of this function, so the listeners must be removed before it
    // returns. A value other than `expect` is not counted.
    ids.emplace_back(c, w.Me(*c).Child("Hot").AddValueListener([&](const DataSnapshot& s) {
      if (s.Value() != expect) return;
      ++seen;
      latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - issued).count());
    }));
  }
  w.PumpUntil([&] { return seen == kListeners; });  // every first call (the current value)
  // The first calls were timed against an `issued` that no write had set, so they are thrown away.
  latencies.clear();
  for (auto _ : state) {
    seen = 0;
    // The count, the expected value and the start time are all set before the write, so that its
    // notifications are matched and timed against this round.
    ++expect;
    issued = Clock::now();
    auto t = hot.SetValue(expect);
    w.PumpUntil([&] { return seen == kListeners && t.IsCompleted(); });
  }
  for (auto& [c, id] : ids) w.Me(*c).Child("Hot").RemoveValueListener(id);
  state.counters["p50_us"] = Percentile(latencies, 0.50);
  state.counters["p99_us"] = Percentile(latencies, 0.99);
  state.counters["notifications"] = static_cast<double>(latencies.size());
}
// 50 writes seen by 1,000 listeners give 50,000 latencies.
BENCHMARK(BM_ListenerLatency1000)->Iterations(50)->UseRealTime();

// Committed transactions per second when `clients` devices increment one value at once.
void BM_HotTransactions(benchmark::State& state) {
  World& w = W();
  const int clients = static_cast<int>(state.range(0));
  // Grows to the largest client count asked for so far: a run with 1 opens one device, a later run
  // with 8 opens seven more.
  static std::vector<ServiceConnection*> devices;
  while (static_cast<int>(devices.size()) < clients) devices.push_back(&w.Open());
  int64_t attempts = 0, commits = 0;
  // Counts every run of the function, including repeats for the same transaction. A value that is
  // absent or not an integer starts again at 1.
  auto increment = [&attempts](const json& cur) -> std::optional<json> {
    ++attempts;
    return json(cur.is_number_integer() ? cur.get<int64_t>() + 1 : 1);
  };
  for (auto _ : state) {
    std::vector<Task<TransactionResult>> tasks;
    for (int i = 0; i < clients; ++i) tasks.push_back(w.Me(*devices[i]).Child("HotCounter").RunTransaction(increment));
    w.PumpUntil([&] { return std::all_of(tasks.begin(), tasks.end(), [](auto& t) { return t.IsCompleted(); }); });
    for (auto& t : tasks) {
      if (t.IsFaulted()) state.SkipWithError(t.error().message.c_str());
      else commits += t.Result().committed;
    }
  }
  // Counts commits rather than transactions started, so one that ends without committing does not
  // raise the rate.
  state.SetItemsProcessed(commits);
  // 16 runs of the function for 8 commits give 2. Zero commits report 0 instead of dividing by
  // zero.
  state.counters["attempts_per_commit"] = commits ? static_cast<double>(attempts) / static_cast<double>(commits) : 0;
}
BENCHMARK(BM_HotTransactions)->Arg(1)->Arg(8)->UseRealTime();

// The server's resident memory per idle, signed-in WebSocket connection.
void BM_IdleConnectionMemory(benchmark::State& state) {
  World& w = W();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Read after W() has set up the server and the user, so their cost is not charged to the idle
    // connections.
    const int64_t before = w.server.ResidentBytes();
    // Marks where the new connections begin, so the resize below closes only those and leaves the
    // ones other benchmarks still point to.
    const size_t first = w.conns.size();
    for (int i = 0; i < n; ++i) w.Open();
    const int64_t after = w.server.ResidentBytes();
    // A growth of 10,000,000 bytes over 500 connections would report 20,000.
    state.counters["server_bytes_per_conn"] = static_cast<double>(after - before) / n;
    w.conns.resize(first);  // close them again
  }
}
BENCHMARK(BM_IdleConnectionMemory)->Arg(500)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace khela

BENCHMARK_MAIN();
