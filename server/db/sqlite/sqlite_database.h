#pragma once
// The store in one SQLite file (WAL, synchronous=FULL).
//
// Writes are group-committed: each Transact runs in its own savepoint inside the
// one open SQLite transaction, and a committer thread COMMITs (one fsync) every
// write that joined it. A Transact returns only once its group is durable, and
// throws CommitFailed when that commit failed; a failed commit rolls back exactly
// the writes of its group. Reads (Get, Ledger) use a second connection and see
// committed data only, so they never wait behind a write or its fsync. SQLite has
// one writer, so GetForUpdate needs no lock of its own.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "server/db/database.h"

namespace khela {

class SqliteDatabase : public Database {
 public:
  // Opens or creates the file and brings its tables up to date; `now_ms` dates the
  // rows a schema change fills in (the wall clock when empty). Throws std::runtime_error.
  explicit SqliteDatabase(const std::filesystem::path& file, std::function<std::int64_t()> now_ms = {});
  // Commits what is pending and runs the waiting completions first.
  ~SqliteDatabase() override;

  std::optional<nlohmann::json> Get(const DbPath& path) override;
  void Transact(const std::function<void(DbTxn&)>& fn) override;
  std::vector<LedgerRow> Ledger(std::string_view player) override;
  void SetObserver(std::function<void(const std::vector<DbPath>&)> observer) override;
  void SetCommitHook(std::function<void(int writes)> hook) override;
  CommitStats Stats() const override;
  void Flush() override;

 protected:
  void WhenCommitted(const PendingCommit& commit, std::function<void(CommitOutcome)> done) override;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace khela
