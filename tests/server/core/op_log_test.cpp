// The outcome of every op as a debug line: name, code and time, and nothing the op
// carried (no email, password, player id, path or value).
#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "server/core/core_fixture.h"
#include "server/core/metrics.h"

namespace khela::testing {
namespace {

class OpLogTest : public CoreTest {};

TEST_F(OpLogTest, DebugLinesNameEachOpsOutcomeAndNoPersonalData) {
  core().metrics().SetLogOutcomes(true);
  LogCapture log;
  Client& c = EmailPlayer("rana.secret@example.com");
  Client stranger(core());
  struct Case {
    std::function<json()> send;
    std::string line;  // what the op's debug line starts with
  };
  const Case cases[] = {
      {[&] { return c.Send("db.get", {{"path", "users/" + c.player + "/Gmail"}}); }, "op db.get: code 0 in "},
      {[&] { return c.Send("db.set", {{"path", "users/" + c.player + "/Name"}, {"value", "Private Name"}}); },
       "op db.set: code 0 in "},
      {[&] { return stranger.Send("auth.signIn", {{"email", "rana.secret@example.com"}, {"password", "wrong-pass-77"}}); },
       "op auth.signIn: code 12 in "},
      {[&] { return stranger.Send("db.get", {{"path", "users"}}); }, "op db.get: code 401 in "},
      {[&] { return stranger.Send("no.such.op"); }, "op unknown: code 404 in "},
  };
  for (const Case& k : cases) {
    log.Clear();
    k.send();
    const auto lines = log.Lines();
    const bool found = std::any_of(lines.begin(), lines.end(), [&](const LogLine& l) {
      return l.level == LogLevel::Debug && l.text.rfind(k.line, 0) == 0 && l.text.find(" ms") != std::string::npos;
    });
    EXPECT_TRUE(found) << k.line;
    for (const auto& l : lines)
      for (const std::string& secret : {std::string("rana.secret"), std::string("wrong-pass-77"), c.player,
                                        std::string("Private Name"), std::string("Gmail")})
        EXPECT_EQ(l.text.find(secret), std::string::npos) << l.text;
  }
  // Off (the default level): no line for an op at all.
  core().metrics().SetLogOutcomes(false);
  log.Clear();
  c.Send("db.get", {{"path", "users/" + c.player}});
  for (const auto& l : log.Lines()) EXPECT_NE(l.text.rfind("op ", 0), 0u) << l.text;
}

}  // namespace
}  // namespace khela::testing
