#pragma once
// The JSON tree kept in SQLite (WAL, synchronous=FULL). Every leaf is one row
// (its path and its JSON text), so a value keeps its JSON type and a subtree is
// one range scan.
//
// Writes are group-committed: each Transact runs in its own savepoint inside the
// one open SQLite transaction, and a committer thread COMMITs (one fsync) every
// write that joined it. A Transact returns only once its group is durable, and
// throws when that commit failed; a failed commit rolls back exactly the writes of
// its group. Reads (Get, Ledger) use a second connection and see committed data
// only, so they never wait behind a write or its fsync. Observers hear about the
// written paths after each commit.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/db/path.h"
#include "server/wallet/wallet.h"

struct sqlite3;

namespace khela {

class Statement;

// Access to the open transaction (reads see its own writes).
class DbTxn {
 public:
  virtual ~DbTxn() = default;
  virtual std::optional<nlohmann::json> Get(const DbPath& path) = 0;
  // Replaces the node (null or {} removes it). Ancestors that held a leaf become objects.
  virtual void Put(const DbPath& path, const nlohmann::json& value) = 0;
  virtual void AppendLedger(const LedgerRow& row) = 0;
  // Bytes (path and JSON text of every leaf) stored under users/{player}, this
  // transaction's writes included. Kept up to date as writes happen, so asking
  // costs no scan after the first time.
  virtual std::int64_t PlayerBytes(const std::string& player) = 0;
  // Plain SQL for the other tables of the server (accounts, sessions, files).
  virtual sqlite3* handle() = 0;
};

class Database {
 public:
  // Opens or creates the file. Throws std::runtime_error.
  explicit Database(const std::filesystem::path& file);
  // Commits what is pending and runs the waiting completions first.
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  std::optional<nlohmann::json> Get(const DbPath& path);
  void Put(const DbPath& path, const nlohmann::json& value);  // one transaction

  // Runs `fn` in its own savepoint of the open group transaction. An exception
  // rolls back this call's writes only and propagates. Returns once the group is
  // on disk (throws std::runtime_error when its commit failed), unless a Deferral
  // is open on this thread. Nested calls join the outer call.
  void Transact(const std::function<void(DbTxn&)>& fn);

  std::vector<LedgerRow> Ledger(std::string_view player);

  // Called after every commit with the paths that transaction wrote, outside the
  // database's lock.
  void SetObserver(std::function<void(const std::vector<DbPath>&)> observer);

  // Runs before every group commit on the committing thread, while the writer is
  // held, with the number of writes the group holds; an exception fails that
  // commit. Tests inject slow and failing commits.
  void SetCommitHook(std::function<void(int writes)> hook);

  // Group commits so far: how many, how many writes they held, how many failed.
  struct CommitStats {
    std::uint64_t commits = 0;
    std::uint64_t writes = 0;
    std::uint64_t failed = 0;
  };
  CommitStats Stats() const;

  // Returns once every write begun before it is committed (or failed) and every
  // completion of those writes has run.
  void Flush();

  // While a Deferral is open on a thread, a top-level Transact there returns as
  // soon as its writes have joined the open group, before they are durable. The
  // caller then asks OnDurable to hear when they are; nothing it learned may reach
  // anybody before that.
  class Deferral {
   public:
    explicit Deferral(Database& db);
    ~Deferral();
    Deferral(const Deferral&) = delete;
    Deferral& operator=(const Deferral&) = delete;
    // True when some Transact under this scope awaits its commit.
    bool pending() const { return !groups_.empty(); }
    // Closes the scope. `done(ok, written)` runs on the database's notifier thread
    // once every group this scope joined has committed (ok) or failed. The
    // observer is not told of these writes: `done` gets their paths instead.
    void OnDurable(std::function<void(bool ok, const std::vector<DbPath>& written)> done);

   private:
    friend class Database;
    Database& db_;
    Deferral* previous_;
    std::vector<std::shared_ptr<void>> groups_;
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

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace khela
