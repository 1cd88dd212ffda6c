// The real program counts sign-ups by the TCP peer's address, set by its flag,
// across WebSocket and HTTP, whatever forwarding header a client writes.
#include <gtest/gtest.h>

#include <string>

#include "support/scratch_dir.h"
#include "security/hostile_client.h"
#include "security/server_child.h"

namespace khela::testing {
namespace {

using nlohmann::json;

// Starts a server process that allows two sign-ups per address, uses both up over WebSocket, then
// expects a third over HTTP to be refused and counted in the metrics.
TEST(ClientAddressTest, SignUpsFromOnePeerStopAtTheFlagsLimit) {
  ScratchDir dir;
  ServerChild server(dir.path(), {"--sign-ups-per-address", "2"}, 0);
  ASSERT_NE(server.port(), 0) << server.Log();
  for (int i = 0; i < 2; ++i) {
    // A new connection and a new email each time, so the address is what the two sign-ups share.
    HostileSocket ws(server.port());
    json up = ws.Call("auth.signUp", {{"email", "a" + std::to_string(i) + "@example.com"}, {"password", "secret-pass"}});
    EXPECT_EQ(up.value("ok", false), true) << up.dump();
  }
  const std::string body = json{{"email", "b@example.com"}, {"password", "secret-pass"}}.dump();
  // The header names a different address. If it counted, this would be that address's first
  // sign-up and would pass.
  std::string answer = HttpExchange(server.port(), "POST /auth/signup HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                   "X-Forwarded-For: 203.0.113.9\r\nContent-Type: application/json\r\n"
                                                   "Connection: close\r\nContent-Length: " +
                                                       std::to_string(body.size()) + "\r\n\r\n" + body);
  EXPECT_NE(answer.find("\"code\":13"), std::string::npos) << answer;
  std::string metrics = HttpExchange(server.port(), "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  EXPECT_NE(metrics.find("khela_sign_up_limit{kind=\"email\",per=\"address\"} 2\n"), std::string::npos) << metrics;
  // Only the refused attempt is counted; the two accepted ones leave no mark here.
  EXPECT_NE(metrics.find("khela_sign_up_refused_total{kind=\"email\",per=\"address\"} 1\n"), std::string::npos);
}

}  // namespace
}  // namespace khela::testing
