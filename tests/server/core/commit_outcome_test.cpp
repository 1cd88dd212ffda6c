// How a write is answered when its commit did not end well: a failed commit as an
// internal error, a commit whose outcome the store cannot know as its own error
// that says so, never as success.
#include "core_fixture.h"
#include "server/db/sqlite/sqlite_database.h"

namespace khela::testing {
namespace {

// A store whose commits, once `lose` is set, end as the link to a shared store
// ends when it dies during COMMIT: stored, but the answer never came
// (CommitOutcomeUnknown), or refused (CommitFailed).
class LosingStore : public Database {
 public:
  enum class Loss { None, Unknown, Failed };
  LosingStore(std::unique_ptr<Database> inner, const Loss& lose) : inner_(std::move(inner)), lose_(lose) {}

  std::optional<nlohmann::json> Get(const DbPath& path) override { return inner_->Get(path); }
  void Transact(const std::function<void(DbTxn&)>& fn) override {
    bool wrote = false;
    inner_->Transact([&](DbTxn& txn) {
      fn(txn);
      wrote = true;
    });
    if (!wrote) return;
    if (lose_ == Loss::Unknown) ThrowFor(CommitOutcome::kUnknown);
    if (lose_ == Loss::Failed) ThrowFor(CommitOutcome::kFailed);
  }
  std::vector<LedgerRow> Ledger(std::string_view player) override { return inner_->Ledger(player); }
  void SetObserver(std::function<void(const std::vector<DbPath>&)> observer) override {
    inner_->SetObserver(std::move(observer));
  }
  void SetCommitHook(std::function<void(int)> hook) override { inner_->SetCommitHook(std::move(hook)); }
  CommitStats Stats() const override { return inner_->Stats(); }
  void Flush() override { inner_->Flush(); }

 protected:
  // Every commit has answered before Transact returns: nothing is left pending.
  void WhenCommitted(const PendingCommit&, std::function<void(CommitOutcome)> done) override {
    done(CommitOutcome::kStored);
  }

 private:
  std::unique_ptr<Database> inner_;
  const Loss& lose_;
};

class CommitOutcomeTest : public CoreTest {
 protected:
  CommitOutcomeTest() {
    core_.reset();
    ServerConfig c;
    c.data_dir = dir_.path();
    c.now_ms = [this] { return now_.load(); };
    c.minimum_password_cost = true;
    core_ = AssembleCore(c, std::make_unique<LosingStore>(std::make_unique<SqliteDatabase>(dir_.path() / "khela.db"),
                                                          lose_));
  }
  LosingStore::Loss lose_ = LosingStore::Loss::None;
};

TEST_F(CommitOutcomeTest, AnUnknownOutcomeIsAnsweredAsUnknownAndAFailureAsAFailure) {
  Client& a = EmailPlayer();
  const std::string note = "users/" + a.player + "/Note";
  struct Case {
    LosingStore::Loss loss;
    const char* message;  // "": the write succeeds
  };
  const std::vector<Case> cases = {
      {LosingStore::Loss::None, ""},
      {LosingStore::Loss::Unknown, "the write's outcome is unknown: read it back before trying again"},
      {LosingStore::Loss::Failed, "internal error"},
  };
  int n = 0;
  for (const Case& c : cases) {
    lose_ = c.loss;
    for (const char* op : {"db.set", "db.update"}) {
      SCOPED_TRACE(std::string(op) + " " + std::to_string(static_cast<int>(c.loss)));
      json args = std::string(op) == "db.set" ? json{{"path", note}, {"value", ++n}}
                                              : json{{"path", "users/" + a.player}, {"values", {{"Note", ++n}}}};
      json r = a.Send(op, args);
      if (*c.message == 0) {
        EXPECT_EQ(r["ok"], true) << r.dump();
        continue;
      }
      EXPECT_EQ(r["ok"], false) << "a commit that did not answer is never a success";
      EXPECT_EQ(r["code"], 500);
      EXPECT_EQ(r["message"], c.message);
    }
  }
  lose_ = LosingStore::Loss::None;
  // Reading back is how a client learns what became of an unknown write.
  EXPECT_TRUE(a.Get(note)["exists"]);
}

}  // namespace
}  // namespace khela::testing
