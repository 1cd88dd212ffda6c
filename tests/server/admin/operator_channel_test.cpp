// `khela-server admin set` while a server runs: the write is handed to the server
// over the data folder's operator socket, so a listener open at the time hears it.
#include <sys/stat.h>

#include <sstream>

#include "server/admin/admin_commands.h"
#include "server/admin/operator_channel.h"
#include "server/core/core_fixture.h"

namespace khela::testing {
namespace {

class OperatorChannelTest : public CoreTest {
 protected:
  int Admin(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    args.push_back("--data-dir");
    args.push_back(dir_.path().string());
    return RunAdminCommand(args, out_, err_);
  }
  void StartChannel() {
    std::string error;
    channel_ = OperatorChannel::Start(core().database(), dir_.path(), error);
    ASSERT_TRUE(channel_) << error;
  }
  // Values the listener got since the last call (after every write's notice ran).
  std::vector<json> Heard(Client& c) {
    core().database().Flush();
    std::vector<json> values;
    for (const auto& e : c.TakeEvents())
      if (e.value("event", "") == "db.value") values.push_back(e["value"]);
    return values;
  }

  std::unique_ptr<OperatorChannel> channel_;
  std::ostringstream out_, err_;
};

TEST_F(OperatorChannelTest, AnOperatorWriteReachesAListenerOpenAtTheTime) {
  StartChannel();
  Client& p = EmailPlayer();
  const std::string node = "users/" + p.player;
  p.Ok("db.listen", {{"path", node + "/Gift"}});
  EXPECT_EQ(Heard(p), std::vector<json>{nullptr});
  ASSERT_EQ(Admin({"set", node + "/Gift", R"("a hat")"}), 0) << err_.str();
  EXPECT_NE(out_.str().find("running server"), std::string::npos) << out_.str();
  EXPECT_EQ(Heard(p), std::vector<json>{"a hat"});
  // The server's checks hold on its side too: no balance moves, nothing is written.
  EXPECT_EQ(Admin({"set", node, R"({"CoinData":"9999"})"}), 1);
  EXPECT_NE(err_.str().find("balance"), std::string::npos) << err_.str();
  EXPECT_EQ(*core().database().Get(DbPath::Parse(node + "/CoinData")), "50");
  EXPECT_TRUE(Heard(p).empty());
  // A new code works for the next unlock at once.
  ASSERT_EQ(Admin({"set-code", "Fresh Code 2"}), 0) << err_.str();
  EXPECT_EQ(out_.str().find("Fresh Code 2"), std::string::npos);
  EXPECT_EQ(p.Ok("admin.unlock", {{"code", "Fresh Code 2"}}), json({{"admin", true}}));
}

TEST_F(OperatorChannelTest, TheSocketIsTheOwnersOnlyAndGoesWithTheServer) {
  StartChannel();
  const auto socket = dir_.path() / OperatorChannel::kSocketName;
  struct stat st {};
  ASSERT_EQ(stat(socket.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  channel_.reset();
  EXPECT_FALSE(std::filesystem::exists(socket));
  // With no server answering, the command writes the database itself.
  EXPECT_FALSE(AskRunningServer(dir_.path(), {{"command", "set-code"}, {"code", "x"}}));
  ASSERT_EQ(Admin({"set", "Notes/a", "1"}), 0) << err_.str();
  EXPECT_EQ(out_.str(), "ok\n");
  EXPECT_EQ(*core().database().Get(DbPath::Parse("Notes/a")), 1);
}

TEST_F(OperatorChannelTest, MalformedRequestsAreRefusedAndTheChannelKeepsAnswering) {
  StartChannel();
  for (const json& request : {json{{"command", "drop"}}, json{{"command", "set"}, {"path", "a//b"}, {"value", 1}},
                              json{{"command", "set-code"}, {"code", ""}}, json{{"command", "set"}, {"path", 5}}}) {
    auto answer = AskRunningServer(dir_.path(), request);
    ASSERT_TRUE(answer) << request.dump();
    EXPECT_EQ((*answer)["ok"], false) << request.dump();
    EXPECT_EQ((*answer)["code"], 400) << answer->dump();
  }
  auto ok = AskRunningServer(dir_.path(), {{"command", "set"}, {"path", "Notes/b"}, {"value", "x"}});
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, json({{"ok", true}}));
  EXPECT_EQ(*core().database().Get(DbPath::Parse("Notes/b")), "x");
}

}  // namespace
}  // namespace khela::testing
