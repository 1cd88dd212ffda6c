// The client over a real WebSocket: the server's front on a loopback port in this
// process, the client's transport on its worker thread. Frames cross threads, yet
// every completion and listener call still runs on the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "client_fixture.h"
#include "platform/client/websocket_transport.h"
#include "platform/log/log.h"
#include "server/core/metrics.h"
#include "server/http/http_server.h"

namespace khela {
namespace {

using nlohmann::json;

class WebSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpServer::Options o;
    o.port = 0;
    front = std::make_unique<HttpServer>(o);
    port = front->Bind();
    serving = std::thread([this] { front->Serve(server.core()); });
  }
  void TearDown() override {
    clients.clear();
    StopServer();
  }
  void StopServer() {
    if (front) front->Stop();
    if (serving.joinable()) serving.join();
    front.reset();  // its sockets close with it
  }

  // Without reconnection, so a lost link shows as such (reconnection is tested in-process).
  ServiceConnection& NewClient() {
    const std::string url = "ws://127.0.0.1:" + std::to_string(port);
    ServiceConnectionOptions o;
    o.reconnect = false;
    clients.push_back(
        std::make_unique<ServiceConnection>(engine.dispatcher(), [url] { return MakeWebSocketTransport(url); }, o));
    return *clients.back();
  }

  // Runs frames until `done`; the answers come from another thread, so this polls.
  // The deadline only stops a hung test; nothing here is timed.
  template <typename Pred>
  bool FramesUntil(Pred done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      engine.Tick(1.0 / 60.0);
      std::this_thread::yield();
    }
    return true;
  }
  template <typename T>
  bool Ok(const Task<T>& t) {
    if (!FramesUntil([&] { return t.IsCompleted(); })) {
      ADD_FAILURE() << "no answer";
      return false;
    }
    if (t.IsFaulted()) ADD_FAILURE() << t.error().code << " " << t.error().message;
    return t.IsCompletedSuccessfully();
  }

  TestServer server;
  Engine engine;
  std::unique_ptr<HttpServer> front;
  std::thread serving;
  uint16_t port = 0;
  std::vector<std::unique_ptr<ServiceConnection>> clients;
};

TEST_F(WebSocketTest, OperationsAndListenersArriveOnTheMainThread) {
  const auto mainThread = std::this_thread::get_id();
  ServiceConnection& a = NewClient();
  auto check = a.CheckDependencies();
  ASSERT_TRUE(Ok(check));
  EXPECT_EQ(check.Result(), DependencyStatus::Available);
  auto up = a.CreateUserWithEmail("ws@example.com", "secret123");
  ASSERT_TRUE(Ok(up));
  const std::string id = up.Result().userId;
  DatabaseReference node = a.RootReference().Child("users").Child(id);
  ASSERT_TRUE(Ok(node.SetRawJsonValue(R"({"Name":"W","Gmail":"ws@example.com","PhoneNumber":"1","CoinData":"50"})")));

  std::vector<json> seen;
  bool offThread = false;
  node.Child("Status").AddValueListener([&](const DataSnapshot& s) {
    offThread |= std::this_thread::get_id() != mainThread;
    seen.push_back(s.Value());
  });
  ASSERT_TRUE(FramesUntil([&] { return seen.size() == 1; }));
  EXPECT_TRUE(seen[0].is_null());

  ServiceConnection& b = NewClient();
  ASSERT_TRUE(Ok(b.SignInWithEmail("ws@example.com", "secret123")));
  bool completedOffThread = true;
  auto write = b.RootReference().Child("users").Child(id).Child("Status").SetValue("from b");
  write.OnComplete([&](const Task<Unit>&) { completedOffThread = std::this_thread::get_id() != mainThread; });
  ASSERT_TRUE(Ok(write));
  EXPECT_FALSE(completedOffThread);
  ASSERT_TRUE(FramesUntil([&] { return seen.size() == 2; }));
  EXPECT_EQ(seen[1], "from b");
  EXPECT_FALSE(offThread);

  auto read = a.RootReference().Child("users").Child(id).GetValue();
  ASSERT_TRUE(Ok(read));
  EXPECT_EQ(read.Result().Child("CoinData").Value(), "50");
  EXPECT_EQ(read.Result().Child("Status").Value(), "from b");
}

// Stop ends every open session while the server object still exists: the core's
// connection closes (rooms and listeners see the member go) and the client's link ends.
TEST_F(WebSocketTest, StopClosesOpenSessionsBeforeTheServerIsDestroyed) {
  ServiceConnection& a = NewClient();
  ServiceConnection& b = NewClient();
  ASSERT_TRUE(Ok(a.CreateUserWithEmail("stop-a@example.com", "secret123")));
  ASSERT_TRUE(Ok(b.CheckDependencies()));
  ASSERT_EQ(server.core().metrics().connections(), 2);

  front->Stop();
  serving.join();
  EXPECT_EQ(server.core().metrics().connections(), 0);
  ASSERT_TRUE(FramesUntil([&] { return a.linkState() == LinkState::Closed && b.linkState() == LinkState::Closed; }));
}

TEST_F(WebSocketTest, ServerGoingAwayEndsTheLinkCleanly) {
  ServiceConnection& a = NewClient();
  a.BindReachability(engine);
  ASSERT_TRUE(Ok(a.CheckDependencies()));
  ASSERT_TRUE(Ok(a.CreateUserWithEmail("gone@example.com", "secret123")));
  const std::string id = a.CurrentUser()->userId;
  std::vector<Error> errors;
  int calls = 0;
  a.RootReference().Child("users").Child(id).AddValueListener([&](const DataSnapshot&) { ++calls; },
                                                              [&](const Error& e) { errors.push_back(e); });
  ASSERT_TRUE(FramesUntil([&] { return calls == 1; }));
  EXPECT_TRUE(engine.platform().InternetReachable());

  StopServer();
  ASSERT_TRUE(FramesUntil([&] { return a.linkState() == LinkState::Closed; }));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, ServiceError::LinkLost);
  EXPECT_FALSE(engine.platform().InternetReachable());
  auto after = a.RootReference().Child("users").Child(id).GetValue();
  ASSERT_TRUE(after.IsFaulted());
  EXPECT_EQ(after.error().code, ServiceError::LinkLost);
  // With no server behind the port, a new check reports it unreachable.
  auto check = a.CheckDependencies();
  ASSERT_TRUE(FramesUntil([&] { return check.IsCompleted(); }));
  EXPECT_EQ(check.Result(), DependencyStatus::Unreachable);
}

// At the default level the one warning of a link that could not be made names the real
// cause: "No server" only when nothing answered on the port, and a refused link (a plain
// link to another machine) says why instead of suggesting a server is missing.
TEST_F(WebSocketTest, TheWarningOfAFailedLinkNamesTheCause) {
  const std::string closedPort = "ws://127.0.0.1:" + std::to_string(port);
  StopServer();  // nothing listens on that port any more
  struct Case {
    std::string url;
    std::string says;
    bool noServer;  // the warning blames a missing server
  } cases[] = {
      {closedPort, "No server at " + closedPort + " (connect 127.0.0.1:" + std::to_string(port) + ": Connection refused)",
       true},
      {"ws://game.example:7350", "Cannot link to ws://game.example:7350: refusing a plain link to game.example", false},
      {"http://nowhere", "Cannot link to http://nowhere: not a ws:// or wss:// address", false},
  };
  for (const auto& c : cases) {
    LogCapture log;
    ServiceConnectionOptions o;
    o.reconnect = false;
    o.serverName = c.url;
    ServiceConnection link(engine.dispatcher(), [url = c.url] { return MakeWebSocketTransport(url); }, o);
    auto check = link.CheckDependencies();
    ASSERT_TRUE(FramesUntil([&] { return check.IsCompleted(); })) << c.url;
    EXPECT_EQ(check.Result(), DependencyStatus::Unreachable) << c.url;
    EXPECT_TRUE(log.Contains(c.says, LogLevel::Warning)) << c.url;
    EXPECT_EQ(log.Contains("check that khela-server is running", LogLevel::Warning), c.noServer) << c.url;
  }
}

}  // namespace
}  // namespace khela
