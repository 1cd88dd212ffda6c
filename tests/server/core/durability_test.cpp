// A child process writes through the core and reports every acknowledged write;
// it is killed with SIGKILL mid-stream. Reopening the data folder must show every
// acknowledged write, and the ledger must agree with the balance.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "core_fixture.h"
#include "server/wallet/balance.h"

namespace khela::testing {
namespace {

[[noreturn]] void ChildWrites(const StoreFactory& store, const std::filesystem::path& dir, int out_fd) {
  ServerConfig c;
  c.data_dir = dir;
  c.minimum_password_cost = true;
  auto assembled = AssembleCore(c, store.open(dir, {}));
  ServerCore& core = *assembled;
  core.wallet().Register("test.tick", [](WalletTxn& t, const Session&, const json& args) {
    t.Change(args["player"].get<std::string>(), 1, CoinForm::Number, args["ref"].get<std::string>());
    return json::object();
  });
  Client client(core);
  json acc = client.Ok("auth.signUp", {{"email", "kill@example.com"}, {"password", "secret1"}});
  std::string player = acc["playerId"];
  client.Ok("db.setRaw", {{"path", "users/" + player}, {"json", R"({"Name":"K","CoinData":"50"})"}});
  auto report = [&](const std::string& line) {
    std::string l = line + "\n";
    if (write(out_fd, l.data(), l.size()) != static_cast<ssize_t>(l.size())) _exit(3);
  };
  report(player);
  for (int i = 1;; ++i) {
    json r = client.Send("db.set", {{"path", "users/" + player + "/Log/" + std::to_string(i)}, {"value", i}});
    if (r["ok"] != true) _exit(4);
    core.wallet().Run("test.tick", Session{}, {{"player", player}, {"ref", std::to_string(i)}});
    report(std::to_string(i));  // both writes of round i are acknowledged
  }
}

class DurabilityTest : public ::testing::TestWithParam<StoreFactory> {};

TEST_P(DurabilityTest, SigkillLosesNoAcknowledgedWrite) {
  ScratchDir dir;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    ChildWrites(GetParam(), dir.path(), fds[1]);
  }
  close(fds[1]);
  FILE* in = fdopen(fds[0], "r");
  ASSERT_NE(in, nullptr);
  char line[256];
  ASSERT_NE(fgets(line, sizeof line, in), nullptr);
  std::string player(line);
  player.pop_back();
  int acked = 0;
  while (acked < 150 && fgets(line, sizeof line, in)) acked = std::atoi(line);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // The child ran ahead of this reader: the reports still in the pipe were
  // acknowledged too (each line is one atomic write), and the kill landed somewhere
  // inside the round after the last of them.
  while (fgets(line, sizeof line, in)) acked = std::atoi(line);
  fclose(in);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own: " << status;
  ASSERT_GE(acked, 150);

  auto reopened = GetParam().open(dir.path(), {});
  Database& db = *reopened;
  for (int i = 1; i <= acked; ++i) {
    auto v = db.Get(DbPath({"users", player, "Log", std::to_string(i)}));
    ASSERT_TRUE(v) << "acknowledged write " << i << " lost";
    EXPECT_EQ(*v, i);
  }
  auto rows = db.Ledger(player);
  auto balance = db.Get(DbPath({"users", player, "CoinData"}));
  ASSERT_TRUE(balance);
  std::int64_t sum = 0;
  for (const auto& r : rows) sum += r.delta;
  EXPECT_EQ(ParseBalance(*balance), sum) << "ledger and balance disagree";
  EXPECT_GE(static_cast<int>(rows.size()), 1 + acked);  // the sign-up credit and every acknowledged tick
  EXPECT_LE(static_cast<int>(rows.size()), 2 + acked);  // at most the round in flight
}

KHELA_ON_EACH_STORE(DurabilityTest);

}  // namespace
}  // namespace khela::testing
