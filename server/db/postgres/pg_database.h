#pragma once
// The store on a PostgreSQL server (libpq), for khela-server nodes that share one.
//
// Every Transact is one SERIALIZABLE transaction on a connection of its own, run
// again from the start when the server reports a serialization failure or a
// deadlock; balance reads (DbTxn::GetForUpdate) lock their rows. It returns once
// COMMIT has answered: a refused COMMIT throws CommitFailed, and a link lost during
// COMMIT throws CommitOutcomeUnknown, since the server may have stored it. Writes
// are durable when COMMIT answers, so a Deferral never waits on this store.
// The schema is versioned (table khela_schema) and migrated under an advisory lock
// when the store opens.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/db/database.h"

namespace khela {

class PgDatabase : public Database {
 public:
  // `conninfo`: a libpq connection string or postgresql:// address (several hosts
  // with target_session_attrs=read-write for a primary with standbys). Throws
  // std::runtime_error when the server cannot be reached or migrated.
  explicit PgDatabase(std::string conninfo, std::function<std::int64_t()> now_ms = {});
  ~PgDatabase() override;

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
