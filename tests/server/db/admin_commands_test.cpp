// `khela-server admin ...` on a data folder, also while a core has it open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "server/admin/admin_commands.h"
#include "server/core/server_core.h"
#include "server/program/core_assembly.h"
#include "server/db/database.h"
#include "server/wallet/wallet.h"

namespace khela {
namespace {

using nlohmann::json;

class AdminCommandsTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the X's in place, so it needs a writable string, and it creates a folder of
  // its own for each test.
  AdminCommandsTest() {
    std::string t = (std::filesystem::temp_directory_path() / "khela-admin-test-XXXXXX").string();
    dir_ = mkdtemp(t.data());
    ServerConfig c;
    c.data_dir = dir_;
    c.minimum_password_cost = true;
    core_ = AssembleCore(c);
  }
  // The core is closed before its folder is deleted. The error_code overload keeps a failed
  // removal from throwing out of the destructor.
  ~AdminCommandsTest() override {
    core_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Runs one command on the fixture's folder while `core_` still has it open, and returns its exit
  // code. Both streams are cleared first, so they hold the output of the latest Run only.
  int Run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    args.push_back("--data-dir");
    args.push_back(dir_.string());
    return RunAdminCommand(args, out_, err_);
  }

  std::filesystem::path dir_;
  std::unique_ptr<ServerCore> core_;
  std::ostringstream out_, err_;
};

TEST_F(AdminCommandsTest, SetCodeStoresTextAndNeverPrintsIt) {
  ASSERT_EQ(Run({"set-code", "Top Secret 7"}), 0) << err_.str();
  EXPECT_EQ(out_.str().find("Top Secret 7"), std::string::npos);
  // The running core sees it at once.
  auto v = core_->database().Get(DbPath({"Admin", "Code"}));
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, "Top Secret 7");
  // An empty code is refused.
  EXPECT_NE(Run({"set-code", ""}), 0);
}

TEST_F(AdminCommandsTest, GetAndSetWorkButNeverMoveABalance) {
  core_->database().Put(DbPath::Parse("users/p1"), json{{"Name", "A"}, {"CoinData", "50"}});
  ASSERT_EQ(Run({"get", "users/p1"}), 0);
  EXPECT_EQ(json::parse(out_.str()), json::parse(R"({"Name":"A","CoinData":"50"})"));
  // Reading a path that holds nothing is not an error: it prints null and exits with 0.
  ASSERT_EQ(Run({"get", "users/none"}), 0);
  EXPECT_EQ(out_.str(), "null\n");
  // The value argument is JSON, so a string needs its own quotes; text that does not parse, such
  // as {bad below, is refused.
  ASSERT_EQ(Run({"set", "users/p1/Name", R"("B")"}), 0) << err_.str();
  EXPECT_EQ(*core_->database().Get(DbPath::Parse("users/p1/Name")), "B");
  // A balance is protected at its own path and also from above: replacing users/p1 or all of users
  // would overwrite or drop the CoinData inside, so those two are refused as well.
  EXPECT_NE(Run({"set", "users/p1/CoinData", "999"}), 0);
  EXPECT_NE(Run({"set", "users/p1", R"({"Name":"C"})"}), 0);
  EXPECT_NE(Run({"set", "users", "{}"}), 0);
  EXPECT_NE(Run({"set", "users/p1/Name", "{bad"}), 0);
  EXPECT_EQ(*core_->database().Get(DbPath::Parse("users/p1/CoinData")), "50");
  EXPECT_EQ(*core_->database().Get(DbPath::Parse("users/p1/Name")), "B");
}

TEST_F(AdminCommandsTest, LedgerListsRowsAndChecksTheSum) {
  // Writes the balance and its matching ledger row in one transaction, so the account starts out
  // consistent at 50.
  core_->database().Transact([](DbTxn& t) {
    t.Put(DbPath::Parse("users/p2/CoinData"), "50");
    t.AppendLedger({0, "p2", 50, 50, "signup.email", "", 1});
  });
  // The operation's name ends up as the reason in the ledger row: 50 plus 25 gives the line "+25",
  // "75", "test.pay", "ref-9" expected below.
  core_->wallet().Register("test.pay", [](WalletTxn& t, const Session&, const json&) {
    t.Change("p2", 25, CoinForm::Text, "ref-9");
    return json::object();
  });
  core_->wallet().Run("test.pay", Session{}, json::object());
  ASSERT_EQ(Run({"ledger", "p2"}), 0) << err_.str();
  EXPECT_NE(out_.str().find("signup.email"), std::string::npos);
  EXPECT_NE(out_.str().find("+25\t75\ttest.pay\tref-9"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("sum of deltas 75, stored balance 75"), std::string::npos) << out_.str();
  // A balance changed behind the ledger's back is reported.
  core_->database().Put(DbPath::Parse("users/p2/CoinData"), 1000);
  EXPECT_EQ(Run({"ledger", "p2"}), 3);
}

TEST_F(AdminCommandsTest, LedgerOfAnUnknownPlayerFailsAndSaysSo) {
  out_.str("");
  // An unknown player has an exit code of its own, 4, distinct from the 3 of a ledger that
  // disagrees, and no sum is printed.
  EXPECT_EQ(Run({"ledger", "nobody"}), 4);
  EXPECT_EQ(out_.str().find("sum of deltas"), std::string::npos) << out_.str();
  EXPECT_NE(err_.str().find("unknown player"), std::string::npos) << err_.str();
  // A player with a record and no rows yet is known: its empty ledger agrees with 0.
  core_->database().Put(DbPath::Parse("users/fresh/CoinData"), 0);
  EXPECT_EQ(Run({"ledger", "fresh"}), 0) << err_.str();
}

// With --db the commands work on the store it names (the running server's), not on
// the data folder's file.
TEST_F(AdminCommandsTest, DbNamesTheStoreTheCommandsUse) {
  // The same path holds a different value in each store, so the printed value tells which one was
  // read.
  core_->database().Put(DbPath::Parse("Admin/Where"), "data folder");
  std::filesystem::path other = dir_ / "other";
  {
    // The inner scope closes this store before the opener below opens the same folder again.
    auto store = OpenDataFolderStore(other);
    store->Put(DbPath::Parse("Admin/Where"), "named store");
  }
  std::string asked;
  // Stands in for a real database: it records the spec it was given and opens the second folder,
  // so no PostgreSQL server is needed.
  StoreOpener opener = [&](const std::string& spec, const std::filesystem::path&) {
    asked = spec;
    return OpenDataFolderStore(other);
  };
  // Calls the command directly because Run passes no opener. Both options are given, and --db has
  // to win over --data-dir.
  EXPECT_EQ(RunAdminCommand({"get", "Admin/Where", "--data-dir", dir_.string(), "--db", "postgresql://h/db"}, out_,
                            err_, opener),
            0)
      << err_.str();
  EXPECT_EQ(asked, "postgresql://h/db");
  EXPECT_EQ(json::parse(out_.str()), "named store");
  // Without a way to open it, a named store is refused rather than taken for the file.
  EXPECT_EQ(RunAdminCommand({"get", "Admin/Where", "--data-dir", dir_.string(), "--db", "postgresql://h/db"}, out_,
                            err_),
            1);
}

TEST_F(AdminCommandsTest, UsageErrors) {
  // Exit code 2 covers a missing data folder, an unknown command and a missing argument. The first
  // case cannot go through Run, which always adds the folder.
  EXPECT_EQ(RunAdminCommand({"get", "x"}, out_, err_), 2);  // no data folder
  EXPECT_EQ(Run({"frobnicate"}), 2);
  EXPECT_EQ(Run({"get"}), 2);
}

}  // namespace
}  // namespace khela
