/*
 * Keeps the store in PostgreSQL, with each JSON leaf a row of `nodes` keyed by its full path.
 * Transact leases a link from a bounded pool, runs the caller's function against a PgTxn in a
 * serializable transaction, and repeats it on a lost conflict until it commits or the attempts run
 * out. The PgTxn notes whether anything was written and which paths, which decides whether the
 * commit hook, the counters and the observer come into play. Reads outside a transaction lease a
 * link of their own, and a thread-local pointer lets nested Transact calls join the outer one.
 */
#include "server/db/postgres/pg_database.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/log/log.h"
#include "server/base/clock.h"
#include "server/base/op_error.h"
#include "server/db/postgres/pg_link.h"
#include "server/db/postgres/pg_records.h"

namespace khela {

using pg::Link;
using pg::Param;
using pg::PgError;
using pg::Rows;

namespace {

// Leaf rows of a subtree: the node itself, or every path between "P/" and "P0"
// ('0' follows '/'), in byte order.
constexpr const char* kSelectSubtree =
    "SELECT path, value FROM nodes WHERE path = $1 OR (path >= $2 AND path < $3)";
constexpr std::size_t kMaxLinks = 32;
// Attempts of one transaction that keeps losing serialization conflicts.
constexpr int kMaxAttempts = 1000;

// For "users/7" the bounds are "users/7/" and "users/70": "users/7/name" falls between them, while
// "users/70" and "users/7-a" stay out. This holds only while the database compares paths in byte
// order.
std::vector<Param> Range(const std::string& p) { return {p, p + "/", p + "0"}; }

std::vector<std::string> SplitKeys(std::string_view rel) {
  std::vector<std::string> keys;
  while (true) {
    auto slash = rel.find('/');
    keys.emplace_back(rel.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rel.remove_prefix(slash + 1);
  }
  return keys;
}

// Rebuilds the subtree from its leaf rows; nullopt when there are none, since empty objects leave
// no row.
std::optional<nlohmann::json> ReadTree(Link& link, const DbPath& path) {
  std::string p = path.str();
  Rows rows = path.IsRoot() ? link.Run("SELECT path, value FROM nodes") : link.Run(kSelectSubtree, Range(p));
  nlohmann::json out;
  bool any = false;
  for (int i = 0; i < rows.size(); ++i) {
    std::string row = rows.Text(i, 0);
    nlohmann::json value = nlohmann::json::parse(rows.Text(i, 1));
    // Every other row in the range is longer than `p`, so equal length means the node itself, and
    // a node that is a leaf has nothing below it.
    if (!path.IsRoot() && row.size() == p.size()) return value;  // a leaf
    any = true;
    std::string_view rel(row);
    if (!path.IsRoot()) rel.remove_prefix(p.size() + 1);
    nlohmann::json* at = &out;
    // Reading "users", the row "users/7/name" walks "7" then "name", creating objects on the way.
    // Keys are strings, so "7" becomes an object key and not an array index.
    for (const auto& key : SplitKeys(rel)) at = &(*at)[key];
    *at = std::move(value);
  }
  if (!any) return std::nullopt;
  return out;
}

thread_local DbTxn* tOpen = nullptr;
// The store that `tOpen` belongs to, so a Transact on a different store does not join this one's
// transaction.
thread_local const void* tOpenOwner = nullptr;

}  // namespace

class PgDatabase::Impl {
 public:
  std::string conninfo;
  std::mutex pool_mu;
  std::condition_variable pool_cv;
  std::vector<std::unique_ptr<Link>> idle;
  // Links that exist or are being opened, idle and leased together; guarded by `pool_mu` and at
  // most kMaxLinks.
  std::size_t links = 0;
  std::mutex mu;  // observer and hook
  std::function<void(const std::vector<DbPath>&)> observer;
  std::function<void(int)> commit_hook;
  std::atomic<std::uint64_t> commits{0}, writes{0}, failed{0};
  std::mutex busy_mu;
  std::condition_variable busy_cv;
  int busy = 0;  // transactions under way

  // A link of the pool for one transaction or read; a broken one is not given back.
  struct Lease {
    Impl& m;
    std::unique_ptr<Link> link;
    explicit Lease(Impl& impl) : m(impl), link(impl.Take()) {}
    ~Lease() { m.Give(std::move(link)); }
    Link& operator*() { return *link; }
  };

  std::unique_ptr<Link> Take() {
    std::unique_lock lock(pool_mu);
    pool_cv.wait(lock, [&] { return !idle.empty() || links < kMaxLinks; });
    if (!idle.empty()) {
      auto link = std::move(idle.back());
      idle.pop_back();
      return link;
    }
    // Counted before the lock is dropped, so others cannot pass the limit while this link
    // connects. If connecting fails, the place is given back and one waiter is woken to try.
    ++links;
    lock.unlock();
    try {
      return std::make_unique<Link>(conninfo);
    } catch (...) {
      std::lock_guard again(pool_mu);
      --links;
      pool_cv.notify_one();
      throw;
    }
  }

  void Give(std::unique_ptr<Link> link) {
    std::lock_guard lock(pool_mu);
    // Dropping a broken link frees its place, so a waiting Take can open a fresh one.
    if (link && link->ok()) idle.push_back(std::move(link));
    else --links;
    pool_cv.notify_one();
  }
};

// One transaction on one link: the tree, the ledger and the records.
class PgTxn final : public DbTxn {
 public:
  explicit PgTxn(Link& link)
      : link_(link),
        accounts_(Reader(), Writer()),
        files_(Reader(), Writer()),
        paid_once_(Reader(), Writer()) {}

  bool wrote() const { return wrote_; }
  std::vector<DbPath>& written() { return written_; }

  std::optional<nlohmann::json> Get(const DbPath& path) override { return ReadTree(link_, path); }

  // The root takes no row locks and relies on the serializable isolation alone.
  std::optional<nlohmann::json> GetForUpdate(const DbPath& path) override {
    if (path.IsRoot()) return Get(path);
    std::string p = path.str();
    // Locks the node's rows until the commit, so concurrent changes of one balance
    // wait for each other instead of failing as conflicts.
    link_.Run("SELECT 1 FROM nodes WHERE path = $1 OR (path >= $2 AND path < $3) FOR UPDATE", Range(p));
    return Get(path);
  }

  void Put(const DbPath& path, const nlohmann::json& value) override {
    // A leaf on the way down becomes an object holding the new child.
    std::string prefix;
    // For "a/b/c" this deletes rows stored exactly at "a" and "a/b"; siblings such as "a/x" are
    // left alone.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      if (i) prefix += '/';
      prefix += path[i];
      Write("DELETE FROM nodes WHERE path = $1", {prefix});
    }
    std::string p = path.str();
    if (path.IsRoot()) Write("DELETE FROM nodes", {});
    else Write("DELETE FROM nodes WHERE path = $1 OR (path >= $2 AND path < $3)", Range(p));
    // Null or {} inserts nothing, so the deletes above are the whole effect.
    InsertLeaves(p, value);
    wrote_ = true;
    written_.push_back(path);
  }

  void AppendLedger(const LedgerRow& row) override {
    Write("INSERT INTO ledger(player, delta, balance_after, reason, reference, time_ms) "
          "VALUES($1, $2, $3, $4, $5, $6)",
          {row.player, row.delta, row.balance_after, row.reason, row.reference, row.time_ms});
  }

  std::vector<LedgerRow> LedgerWithReason(std::string_view reason) override {
    return LedgerRows(link_,
                      "SELECT seq, player, delta, balance_after, reason, reference, time_ms FROM ledger "
                      "WHERE reason = $1 ORDER BY seq",
                      reason);
  }

  // Counts bytes, not characters: "users/7/name" holding "Al" is 12 for the path plus 4 for the
  // quoted JSON text, 16 in all. A player with no rows gives 0.
  std::int64_t PlayerBytes(const std::string& player) override {
    Rows r = link_.Run(
        "SELECT COALESCE(SUM(octet_length(path) + octet_length(value)), 0) FROM nodes "
        "WHERE path = $1 OR (path >= $2 AND path < $3)",
        Range("users/" + player));
    return r.Int(0, 0);
  }

  AccountRecords& accounts() override { return accounts_; }
  FileRecords& files() override { return files_; }
  PaidOnceRecords& paid_once() override { return paid_once_; }

  static std::vector<LedgerRow> LedgerRows(Link& link, const char* sql, std::string_view key) {
    Rows r = link.Run(sql, {key});
    std::vector<LedgerRow> rows;
    for (int i = 0; i < r.size(); ++i)
      rows.push_back({r.Int(i, 0), r.Text(i, 1), r.Int(i, 2), r.Int(i, 3), r.Text(i, 4), r.Text(i, 5), r.Int(i, 6)});
    return rows;
  }

 private:
  // Every change goes through here, the records' included. A write that bypassed it would leave
  // `wrote_` false, and Transact would commit it as a read, without hook, counters or observer.
  Rows Write(const char* sql, const std::vector<Param>& params) {
    wrote_ = true;
    return link_.Run(sql, params);
  }
  // The functions handed to the records hold `this`, so a PgTxn must stay where it was built.
  pg::ReadFn Reader() {
    return [this](const char* sql, const std::vector<Param>& params) { return link_.Run(sql, params); };
  }
  pg::WriteFn Writer() {
    return [this](const char* sql, const std::vector<Param>& params) { return Write(sql, params); };
  }

  // Writes one row per leaf: {"a":{"b":1},"c":null} at "p" gives the single row "p/a/b" with 1.
  // Arrays are leaves too, stored whole as JSON text. The INSERT expects Put to have cleared the
  // range first.
  void InsertLeaves(const std::string& p, const nlohmann::json& value) {
    if (value.is_null()) return;
    if (value.is_object()) {
      for (const auto& [key, child] : value.items()) {
        // A key holding "/" would be read back as two levels.
        DbPath::CheckKey(key);
        InsertLeaves(p.empty() ? key : p + "/" + key, child);
      }
      return;
    }
    if (p.empty()) throw OpError(op_code::kBadRequest, "the root holds children only");
    Write("INSERT INTO nodes(path, value) VALUES($1, $2)", {p, value.dump()});
  }

  Link& link_;
  pg::Accounts accounts_;
  pg::Files files_;
  pg::PaidOnce paid_once_;
  bool wrote_ = false;
  std::vector<DbPath> written_;
};

PgDatabase::PgDatabase(std::string conninfo, std::function<std::int64_t()> now_ms) : impl_(std::make_unique<Impl>()) {
  impl_->conninfo = std::move(conninfo);
  if (!now_ms) now_ms = WallClockMs;
  Impl::Lease link(*impl_);
  // One node migrates at a time; the others wait for the lock, then find it done.
  (*link).Run("BEGIN");
  try {
    (*link).Run("SELECT pg_advisory_xact_lock(7350)");
    pg::Migrate(*link, now_ms());
    (*link).Run("COMMIT");
  } catch (...) {
    // The link returns to the pool afterwards, so the transaction must not stay open on it; an
    // error from the rollback is swallowed to let the first one through.
    if ((*link).ok()) {
      try {
        (*link).Run("ROLLBACK");
      } catch (const std::exception&) {
      }
    }
    throw;
  }
}

// Running transactions still use `impl_`, so it may go only after the last has ended.
PgDatabase::~PgDatabase() { Flush(); }

std::optional<nlohmann::json> PgDatabase::Get(const DbPath& path) {
  // A separate link even inside a Transact on this thread, so that transaction's uncommitted
  // writes are not seen here.
  Impl::Lease link(*impl_);
  return ReadTree(*link, path);
}

std::vector<LedgerRow> PgDatabase::Ledger(std::string_view player) {
  Impl::Lease link(*impl_);
  return PgTxn::LedgerRows(*link,
                           "SELECT seq, player, delta, balance_after, reason, reference, time_ms FROM ledger "
                           "WHERE player = $1 ORDER BY seq",
                           player);
}

void PgDatabase::Transact(const std::function<void(DbTxn&)>& fn) {
  // Sharing the outer PgTxn lets the nested call see the outer writes; the outer COMMIT decides
  // for both, so nothing is durable yet when the nested call returns.
  if (tOpen && tOpenOwner == this) {  // joins the outer call
    fn(*tOpen);
    return;
  }
  Impl& m = *impl_;
  {
    std::lock_guard lock(m.busy_mu);
    ++m.busy;
  }
  // Built before the Lease and so destroyed after it: the link is back in the pool before Flush
  // can see `busy` reach zero.
  struct Done {
    Impl& m;
    ~Done() {
      std::lock_guard lock(m.busy_mu);
      if (--m.busy == 0) m.busy_cv.notify_all();
    }
  } done{m};
  Impl::Lease link(m);
  auto rollback = [&] {
    if (!(*link).ok()) return;
    try {
      (*link).Run("ROLLBACK");
    } catch (const std::exception&) {
    }
  };
  for (int attempt = 1;; ++attempt) {
    // A new PgTxn for each attempt, so paths noted by an attempt that was rolled back never reach
    // the observer.
    PgTxn txn(*link);
    (*link).Run("BEGIN ISOLATION LEVEL SERIALIZABLE");
    (*link).conflicted = false;
    tOpen = &txn;
    tOpenOwner = this;
    try {
      fn(txn);
    } catch (...) {
      tOpen = nullptr;
      rollback();
      // A lost conflict runs the transaction again, whatever became of the error.
      if (!(*link).conflicted || attempt >= kMaxAttempts) throw;
      continue;
    }
    tOpen = nullptr;
    // `fn` may have caught the error of a conflicting statement and returned normally, so the flag
    // is checked here as well.
    if ((*link).conflicted) {
      rollback();
      if (attempt >= kMaxAttempts) ThrowFor(CommitOutcome::kFailed);
      continue;
    }
    // A transaction that only read skips the hook, the counters and the observer.
    if (!txn.wrote()) {
      (*link).Run("COMMIT");
      return;
    }
    std::function<void(int)> hook;
    {
      std::lock_guard lock(m.mu);
      // Copied under the lock and run outside it, so a slow hook does not hold up other threads.
      hook = m.commit_hook;
    }
    try {
      if (hook) hook(1);
    } catch (const std::exception& e) {
      rollback();
      ++m.commits;
      ++m.failed;
      Log::Error(std::string("database: a commit failed: ") + e.what());
      // Throws for kFailed, so control never goes on to the COMMIT.
      ThrowFor(CommitOutcome::kFailed);
    }
    try {
      (*link).Run("COMMIT");
    } catch (const PgError& e) {
      if (e.retry() && attempt < kMaxAttempts) continue;
      ++m.commits;
      ++m.failed;
      Log::Error(std::string("database: a commit failed: ") + e.what());
      // When the link is lost during COMMIT, the server may or may not have stored the writes, so
      // the caller must not be told that they failed.
      ThrowFor(e.link_lost ? CommitOutcome::kUnknown : CommitOutcome::kFailed);
    }
    ++m.commits;
    // Counts stored transactions, not rows, while `commits` includes the failed ones too.
    ++m.writes;
    std::function<void(const std::vector<DbPath>&)> observer;
    {
      std::lock_guard lock(m.mu);
      observer = m.observer;
    }
    // `tOpen` is already null, so a Transact made by the observer is a new one on a second link. A
    // transaction that wrote only ledger rows or records has no paths and is not announced.
    if (observer && !txn.written().empty()) observer(txn.written());
    return;
  }
}

void PgDatabase::SetObserver(std::function<void(const std::vector<DbPath>&)> observer) {
  std::lock_guard lock(impl_->mu);
  impl_->observer = std::move(observer);
}

void PgDatabase::SetCommitHook(std::function<void(int writes)> hook) {
  std::lock_guard lock(impl_->mu);
  impl_->commit_hook = std::move(hook);
}

Database::CommitStats PgDatabase::Stats() const {
  // Three separate loads, so the figures may be slightly out of step while commits are running.
  return {impl_->commits.load(), impl_->writes.load(), impl_->failed.load()};
}

void PgDatabase::Flush() {
  // Waits for a moment with no transaction under way, so calling it from inside `fn` or the
  // observer would wait for itself.
  std::unique_lock lock(impl_->busy_mu);
  impl_->busy_cv.wait(lock, [&] { return impl_->busy == 0; });
}

void PgDatabase::WhenCommitted(const PendingCommit&, std::function<void(CommitOutcome)> done) {
  // Nothing is ever left pending here: every commit has answered before Transact returns.
  done(CommitOutcome::kStored);
}

}  // namespace khela
