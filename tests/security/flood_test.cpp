// Floods against a real khela-server process: the requests that once crashed it,
// stalled every player or grew it by gigabytes. Each is refused with its documented
// error, the server keeps answering /health during and after, and its peak resident
// size grows by far less than the attack asks for. The server runs under an
// address-space cap, so a regression fails inside the cap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "security/hostile_client.h"
#include "security/server_child.h"

namespace khela::testing {
namespace {

using nlohmann::json;

constexpr std::uint64_t kAddressCap = 2ull << 30;
// The most a flood may add to the server's peak resident size. Each attack below
// asks for hundreds of megabytes to gigabytes when nothing bounds it.
constexpr std::int64_t kGrowthBound = 160ll << 20;

class FloodTest : public ::testing::Test {
 protected:
  FloodTest() : server_(dir_.path(), {}, kAddressCap) {}
  void SetUp() override { ASSERT_NE(server_.port(), 0) << "no ready line: " << server_.Log(); }
  void TearDown() override {
    EXPECT_TRUE(server_.Alive()) << "the server died (status " << server_.exit_status() << "): " << server_.Log();
    EXPECT_TRUE(HealthAnswers(server_.port())) << "no /health answer after the attack";
  }

  // A signed-in player on a new link; returns its id.
  std::string SignUp(HostileSocket& s) {
    json up = s.Call("auth.signUp", {{"email", "p" + std::to_string(++players_) + "@example.com"},
                                     {"password", "secret-pass"}});
    EXPECT_EQ(up.value("ok", false), true) << up.dump();
    token_ = up["result"].value("token", "");
    return up["result"].value("playerId", "");
  }

  ScratchDir dir_;
  ServerChild server_;
  std::string token_;
  int players_ = 0;
};

// Once a stack overflow: 150,000 levels (300 KB) to an unauthenticated route.
TEST_F(FloodTest, DeepBodiesAreRefusedWithoutHarm) {
  HealthWatch watch(server_.port());
  const std::string deep = std::string(150000, '[') + std::string(150000, ']');
  for (const char* route : {"/auth/signin", "/auth/signup", "/auth/phone/start"}) {
    std::string answer = HttpPost(server_.port(), route, deep);
    EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << route << ": " << answer.substr(0, 200);
    EXPECT_NE(answer.find("nested too deeply"), std::string::npos) << answer.substr(0, 300);
  }
  HostileSocket ws(server_.port());
  ASSERT_TRUE(ws.SendText("{\"id\":1,\"op\":\"auth.signIn\",\"email\":" + deep + "}"));
  json r = ws.Next();
  EXPECT_EQ(r.value("code", 0), 400) << r.dump();
  EXPECT_TRUE(r["id"].is_null());
  watch.Finish();
  EXPECT_EQ(watch.missed(), 0);
}

// Once a 12-23 s stall of every player: one update of 40,000 entries.
TEST_F(FloodTest, HugeUpdatesAreRefusedAtOnce) {
  HostileSocket ws(server_.port());
  std::string me = SignUp(ws);
  json values = json::object();
  for (int i = 0; i < 40000; ++i) values["k/" + std::to_string(i)] = i;
  HealthWatch watch(server_.port());
  for (int round = 0; round < 5; ++round) {
    json r = ws.Call("db.update", {{"path", "users/" + me}, {"values", values}});
    EXPECT_EQ(r.value("code", 0), 413) << r.dump().substr(0, 200);
  }
  watch.Finish();
  EXPECT_EQ(watch.missed(), 0);
  EXPECT_GT(watch.answered(), 0);
  EXPECT_EQ(ws.Call("db.get", {{"path", "users/" + me + "/k"}})["result"]["exists"], false);
}

// Once 450 MB: a client that never reads asks for a 3 MB node 200 times. Its link is
// closed once 16 MiB wait for it; the server does not hold the rest.
TEST_F(FloodTest, AClientThatStopsReadingIsDropped) {
  HostileSocket owner(server_.port());
  std::string me = SignUp(owner);
  const std::string chunk(1000000, 'z');
  for (const char* k : {"a", "b", "c"})
    ASSERT_EQ(owner.Call("db.set", {{"path", "users/" + me + "/Big/" + k}, {"value", chunk}})["ok"], true);
  HostileSocket reader(server_.port());
  ASSERT_EQ(reader.Call("auth.resume", {{"token", token_}})["ok"], true);
  const std::int64_t before = server_.PeakResidentBytes();
  HealthWatch watch(server_.port());
  int sent = 0;
  for (int i = 0; i < 200 && reader.SendRequest(i + 1, "db.get", {{"path", "users/" + me + "/Big"}}); ++i) ++sent;
  // Reading now drains what the link held, up to the server closing it.
  std::size_t responses = 0;
  while (!reader.Next().is_null()) ++responses;
  watch.Finish();
  EXPECT_LT(responses, 20u) << "the link was not closed while " << sent << " answers waited for it";
  EXPECT_LT(server_.PeakResidentBytes() - before, kGrowthBound);
  EXPECT_EQ(watch.missed(), 0);
  // The player's data and sessions are as they were.
  HostileSocket after(server_.port());
  ASSERT_EQ(after.Call("auth.resume", {{"token", token_}})["ok"], true);
  EXPECT_EQ(after.Call("db.get", {{"path", "users/" + me + "/Big/a"}})["result"]["value"], chunk);
}

// Once 1 GB: 10,000 listeners on one node and one 50,000-character write. The event
// is encoded once for all of them; the link they would flood is closed.
TEST_F(FloodTest, ManyListenersShareOneEncodedEvent) {
  std::string me;
  {
    HostileSocket setup(server_.port());
    me = SignUp(setup);
  }
  const std::string node = "users/" + me + "/Watched";
  HostileSocket listener(server_.port());
  ASSERT_EQ(listener.Call("auth.resume", {{"token", token_}})["ok"], true);
  for (int i = 1; i <= 10000; ++i) ASSERT_TRUE(listener.SendRequest(i, "db.listen", {{"path", node}}));
  int answered = 0;
  for (int i = 0; i < 20000; ++i)  // a response and a first db.value each
    if (!listener.Next().is_null()) ++answered;
  ASSERT_EQ(answered, 20000);
  // A link that reads nothing is closed after a few seconds without pongs, so the
  // writer connects only now.
  HostileSocket writer(server_.port());
  ASSERT_EQ(writer.Call("auth.resume", {{"token", token_}})["ok"], true);
  const std::int64_t before = server_.PeakResidentBytes();
  HealthWatch watch(server_.port());
  ASSERT_EQ(writer.Call("db.set", {{"path", node}, {"value", std::string(50000, 'w')}})["ok"], true);
  std::size_t events = 0;
  while (!listener.Next().is_null()) ++events;
  watch.Finish();
  EXPECT_LT(events, 10000u) << "500 MB of events were queued for one link";
  EXPECT_LT(server_.PeakResidentBytes() - before, kGrowthBound);
  EXPECT_EQ(watch.missed(), 0);
  EXPECT_EQ(writer.Call("db.get", {{"path", node}})["result"]["value"].get<std::string>().size(), 50000u);
}

// Messages the server cannot take are answered, and the link stays usable; text that
// is not UTF-8 ends the link as the WebSocket protocol requires (close code 1007).
TEST_F(FloodTest, MessagesOutsideTheRulesGetTheirErrors) {
  HostileSocket ws(server_.port());
  SignUp(ws);
  struct Case {
    const char* what;
    bool binary;
    std::string payload;
    int code;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"5 MiB of text", false, "{\"id\":1,\"op\":\"auth.current\",\"x\":\"" + std::string(5u << 20, 'a') + "\"}", 413,
       "larger than 4 MiB"},
      {"a binary message", true, "{\"id\":2,\"op\":\"auth.current\"}", 400, "binary"},
      {"a 9 MiB binary message", true, std::string(9u << 20, 'b'), 413, "larger than 4 MiB"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.binary ? ws.SendBinary(c.payload) : ws.SendText(c.payload)) << c.what;
    json r = ws.Next();
    EXPECT_EQ(r.value("code", 0), c.code) << c.what << ": " << r.dump();
    EXPECT_TRUE(r.contains("id") && r["id"].is_null()) << c.what;
    EXPECT_NE(r.value("message", "").find(c.message), std::string::npos) << c.what << ": " << r.dump();
    EXPECT_EQ(ws.Call("auth.current")["ok"], true) << "the link broke after " << c.what;
  }
  ASSERT_TRUE(ws.SendText("{\"id\":3,\"op\":\"auth.current\",\"x\":\"\xff\xfe\"}"));
  EXPECT_TRUE(ws.Next().is_null());
  EXPECT_EQ(ws.closed_code(), 1007);
}

}  // namespace
}  // namespace khela::testing
