// Password hashing cannot be flooded: hashes run on a bounded pool, a full pool
// refuses at once with 503, and requests that must fail are refused before any hash.
#include <atomic>
#include <future>
#include <thread>

#include "hostile_fixture.h"
#include "security/hostile_client.h"
#include "server/auth/hash_pool.h"
#include "server/core/metrics.h"
#include "server/http/http_server.h"
#include "server/program/core_assembly.h"

namespace khela::testing {
namespace {

TEST(HashPoolTest, AFullPoolShedsLoadAtOnceWithBusy) {
  HashPool pool(1, 1);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;
  std::thread running([&] { pool.Run([&] { started.set_value(); released.wait(); }); });
  started.get_future().wait();  // the one worker is busy
  int ran_queued = 0;
  std::thread queued([&] { pool.Run([&] { ++ran_queued; }); });
  while (pool.waiting() < 1) std::this_thread::yield();
  int ran_refused = 0;
  try {
    pool.Run([&] { ++ran_refused; });
    ADD_FAILURE() << "a full pool took one more job";
  } catch (const OpError& e) {
    EXPECT_EQ(e.code, 503);
  }
  EXPECT_EQ(pool.shed(), 1u);
  release.set_value();
  running.join();
  queued.join();
  EXPECT_EQ(ran_queued, 1);
  EXPECT_EQ(ran_refused, 0);
  // What a job throws comes back to its caller.
  EXPECT_THROW(pool.Run([] { throw std::runtime_error("boom"); }), std::runtime_error);
}

class HashingTest : public HostileTest {};

// Requests that must fail are refused by their cheap checks before any hash, so a
// flood of them costs the pool nothing.
TEST_F(HashingTest, RequestsThatMustFailNeverHash) {
  auto hashes = [&] {
    std::string m = core().metrics().Render();
    auto at = m.find("\nkhela_password_hashes_total ");
    EXPECT_NE(at, std::string::npos) << m;
    return at == std::string::npos ? -1 : std::stoll(m.substr(at + 29));
  };
  NewClient().Ok("auth.signUp", {{"email", "taken@example.com"}, {"password", "secret1"}});
  struct Attempt {
    std::string op;
    json args;
    int code;
  };
  const std::vector<Attempt> attempts = {
      {"auth.signUp", {{"email", "taken@example.com"}, {"password", "another1"}}, 8},
      {"auth.signIn", {{"email", "nobody@example.com"}, {"password", "another1"}}, 14},
      {"auth.resetPassword", {{"token", std::string(64, 'a')}, {"password", "another1"}}, 43},
      {"auth.resetPassword", {{"token", ""}, {"password", "another1"}}, 43},
  };
  const long long before = hashes();
  EXPECT_GE(before, 1);  // the sign-up hashed
  for (const auto& a : attempts) EXPECT_EQ(NewClient().Code(a.op, a.args), a.code) << a.op;
  EXPECT_EQ(hashes(), before);
  EXPECT_EQ(NewClient().Code("auth.signIn", {{"email", "taken@example.com"}, {"password", "wrong-1"}}), 12);
  EXPECT_EQ(hashes(), before + 1);
}


// A hash never holds the thread that serves connections: with one such thread and
// a sign-up held inside its hash, other links are answered, a sign-up that finds
// the pool full gets 503 at once, and the held ones answer when their hash ends.
TEST(HashingFrontTest, OtherConnectionsAreServedWhileHashesArePending) {
  ScratchDir dir;
  std::promise<void> entered_promise, open_promise;
  std::shared_future<void> open = open_promise.get_future().share();
  std::atomic<bool> first{true};
  ServerConfig config;
  config.data_dir = dir.path();
  config.minimum_password_cost = true;
  config.hash_workers = 1;
  config.hash_queue = 1;
  config.before_hash = [&] {
    if (first.exchange(false)) entered_promise.set_value();
    open.wait();
  };
  auto assembled = AssembleCore(config);
  ServerCore& core = *assembled;
  HttpServer::Options options;
  options.port = 0;
  options.threads = 1;  // the one thread that serves every socket
  HttpServer front(options);
  const unsigned short port = front.Bind();
  std::thread serving([&] { front.Serve(core); });

  auto sign_up = [](const std::string& email) {
    return json{{"email", email}, {"password", "secret-pass"}};
  };
  HostileSocket held(port), queued(port), shed(port), other(port);
  ASSERT_TRUE(held.SendRequest(1, "auth.signUp", sign_up("held@example.com")));
  entered_promise.get_future().wait();  // its hash has begun and waits at the gate
  // Served meanwhile: a WebSocket op and an HTTP route.
  json current = other.Call("auth.current");
  EXPECT_EQ(current.value("ok", false), true) << current.dump();
  EXPECT_TRUE(HealthAnswers(port));
  ASSERT_TRUE(queued.SendRequest(1, "auth.signUp", sign_up("queued@example.com")));
  auto waiting = [&] {
    std::string m = HttpExchange(port, "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    auto at = m.find("\nkhela_password_hash_waiting ");
    return at == std::string::npos ? -1 : std::stoi(m.substr(at + 29));
  };
  while (waiting() != 1) std::this_thread::yield();  // the queue's one place is taken
  EXPECT_EQ(shed.Call("auth.signUp", sign_up("shed@example.com")).value("code", 0), 503);
  open_promise.set_value();
  for (HostileSocket* s : {&held, &queued}) {
    json r = s->Response(1);
    EXPECT_EQ(r.value("ok", false), true) << r.dump();
  }
  EXPECT_EQ(other.Call("auth.signIn", sign_up("held@example.com")).value("ok", false), true);
  front.Stop();
  serving.join();
}

}  // namespace
}  // namespace khela::testing
