#pragma once
// The store of the server: the JSON tree (every leaf one row keyed by its path,
// so a value keeps its JSON type and a subtree is one range scan), the ledger,
// accounts and sessions, file records and paid-once markers. Every part of the
// server reaches what it stores through this interface; server/db/sqlite holds
// the embedded implementation.
//
// Promises every implementation keeps (tests/server/db and tests/server/core run
// against each one):
// - A Transact is all or nothing: an exception inside rolls back exactly its writes.
// - A Transact returns only once its writes are durable. A commit that failed
//   throws CommitFailed and stored none of the writes that shared it; one whose
//   outcome the store cannot know throws CommitOutcomeUnknown (server/db/store_error.h).
// - `fn` may run more than once when the store retries a transaction that lost a
//   conflict with another; it must not act outside the transaction except by
//   overwriting what it reports.
// - Reads outside a transaction (Get, Ledger) see committed data only.
// - Observers hear about the written paths after each commit, in commit order.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/db/account_records.h"
#include "server/db/file_records.h"
#include "server/db/ledger_row.h"
#include "server/db/paid_once_records.h"
#include "server/db/path.h"
#include "server/db/store_error.h"

namespace khela {

// Access to the open transaction (reads see its own writes).
class DbTxn {
 public:
  virtual ~DbTxn() = default;
  virtual std::optional<nlohmann::json> Get(const DbPath& path) = 0;
  // Get of a node this transaction goes on to change (a balance): a store with
  // concurrent writers locks what it read until the commit.
  virtual std::optional<nlohmann::json> GetForUpdate(const DbPath& path) { return Get(path); }
  // Replaces the node (null or {} removes it). Ancestors that held a leaf become objects.
  virtual void Put(const DbPath& path, const nlohmann::json& value) = 0;
  virtual void AppendLedger(const LedgerRow& row) = 0;
  // Ledger rows of one reason, oldest first (markers made from past payments).
  virtual std::vector<LedgerRow> LedgerWithReason(std::string_view reason) = 0;
  // Bytes (path and JSON text of every leaf) stored under users/{player}, this
  // transaction's writes included. Kept up to date as writes happen, so asking
  // costs no scan after the first time.
  virtual std::int64_t PlayerBytes(const std::string& player) = 0;
  virtual AccountRecords& accounts() = 0;
  virtual FileRecords& files() = 0;
  virtual PaidOnceRecords& paid_once() = 0;
};

class Database {
 public:
  virtual ~Database() = default;
  Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  virtual std::optional<nlohmann::json> Get(const DbPath& path) = 0;
  void Put(const DbPath& path, const nlohmann::json& value);  // one transaction

  // Runs `fn` in one transaction. An exception rolls back this call's writes only
  // and propagates. Returns once the writes are durable (see the promises above),
  // unless a Deferral is open on this thread. Nested calls join the outer call.
  virtual void Transact(const std::function<void(DbTxn&)>& fn) = 0;

  virtual std::vector<LedgerRow> Ledger(std::string_view player) = 0;

  // Called after every commit with the paths that transaction wrote, outside the
  // store's locks.
  virtual void SetObserver(std::function<void(const std::vector<DbPath>&)> observer) = 0;

  // Runs before every commit on the committing thread with the number of writes the
  // commit holds; an exception fails that commit. Tests inject slow and failing commits.
  virtual void SetCommitHook(std::function<void(int writes)> hook) = 0;

  // Commits so far: how many, how many writes they held, how many failed.
  struct CommitStats {
    std::uint64_t commits = 0;
    std::uint64_t writes = 0;
    std::uint64_t failed = 0;
  };
  virtual CommitStats Stats() const = 0;

  // Returns once every write begun before it is committed (or failed) and every
  // completion of those writes has run.
  virtual void Flush() = 0;

  // While a Deferral is open on a thread, a top-level Transact there returns as
  // soon as its writes have joined a commit, before they are durable. The caller
  // then asks OnDurable to hear when they are; nothing it learned may reach
  // anybody before that.
  class Deferral {
   public:
    explicit Deferral(Database& db);
    ~Deferral();
    Deferral(const Deferral&) = delete;
    Deferral& operator=(const Deferral&) = delete;
    // True when some Transact under this scope awaits its commit.
    bool pending() const { return !commits_.empty(); }
    // Closes the scope. `done(outcome, written)` runs on the store's notifier
    // thread once every commit this scope joined has ended: kStored when all were
    // stored, else kUnknown when one's outcome is unknown, else kFailed. The
    // observer is not told of these writes: `done` gets their paths instead.
    void OnDurable(std::function<void(CommitOutcome outcome, const std::vector<DbPath>& written)> done);

   private:
    friend class Database;
    Database& db_;
    Deferral* previous_;
    std::vector<std::shared_ptr<void>> commits_;
    std::vector<DbPath> written_;
    bool closed_ = false;
  };

  // Inside a Deferral, a write that other state is built on at once (coins booked for a
  // match) must not be taken as done before it is stored: while a Settled is open on a
  // thread, a top-level Transact there waits for its commit again (and throws when it
  // failed), whatever Deferral is open around it.
  class Settled {
   public:
    Settled();
    ~Settled();
    Settled(const Settled&) = delete;
    Settled& operator=(const Settled&) = delete;

   private:
    Deferral* deferral_;
  };

 protected:
  // A commit a write joined, as its store knows it.
  using PendingCommit = std::shared_ptr<void>;
  // The deferral open on this thread for this store, or null.
  Deferral* OpenDeferral() const;
  // A deferred write joined `commit` and wrote `written`.
  static void Defer(Deferral& deferral, PendingCommit commit, const std::vector<DbPath>& written);
  // Runs `done` on the store's notifier thread once `commit` has ended (queued at
  // once, behind earlier completions, when it has); null `commit`: at once.
  virtual void WhenCommitted(const PendingCommit& commit, std::function<void(CommitOutcome)> done) = 0;
};

}  // namespace khela
