#include "server/db/sqlite/sqlite_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "platform/log/log.h"
#include "server/base/clock.h"
#include "server/base/op_error.h"
#include "server/db/sqlite/sql.h"
#include "server/db/sqlite/sqlite_records.h"

namespace khela {

namespace {

// Leaf rows of a subtree: the node itself, or every path that starts with "P/".
// In byte order every such path sorts between "P/" and "P0" ('0' follows '/').
constexpr const char* kSelectSubtree =
    "SELECT path, value FROM nodes WHERE path = ?1 OR (path >= ?2 AND path < ?3)";
constexpr const char* kDeleteSubtree =
    "DELETE FROM nodes WHERE path = ?1 OR (path >= ?2 AND path < ?3)";
constexpr const char* kSubtreeBytes =
    "SELECT COALESCE(SUM(LENGTH(CAST(path AS BLOB)) + LENGTH(CAST(value AS BLOB))), 0) FROM nodes "
    "WHERE path = ?1 OR (path >= ?2 AND path < ?3)";
constexpr const char* kSubtreeRowsAndBytes =
    "SELECT COUNT(*), COALESCE(SUM(LENGTH(CAST(path AS BLOB)) + LENGTH(CAST(value AS BLOB))), 0) FROM nodes "
    "WHERE path = ?1 OR (path >= ?2 AND path < ?3)";
constexpr const char* kLeafBytes =
    "SELECT LENGTH(CAST(path AS BLOB)) + LENGTH(CAST(value AS BLOB)) FROM nodes WHERE path = ?1";

// Statements without parameters that every write runs: prepared once, like any query.
void Run(sqlite3* db, const char* sql) {
  Query q(db, sql);
  q.Run();
}

void BindRange(Query& q, const std::string& p) {
  q.Bind(1, p).Bind(2, p + "/").Bind(3, p + "0");
}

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

}  // namespace

// One group commit: the writes that joined the open transaction before it was
// committed, and who waits for its outcome.
namespace {
struct Group {
  int writes = 0;
  bool done = false;
  bool ok = false;
  std::vector<std::function<void(bool)>> waiters;  // run on the notifier thread
};
}  // namespace

class SqliteDatabase::Impl : public DbTxn {
 public:
  sqlite3* db = nullptr;      // the writer
  std::unique_ptr<sqlite::Accounts> account_records;
  std::unique_ptr<sqlite::Files> file_records;
  std::unique_ptr<sqlite::PaidOnce> paid_once_records;
  sqlite3* reader = nullptr;  // committed data only
  std::mutex read_mu;
  std::recursive_mutex mu;    // the writer connection and the open transaction
  int depth = 0;
  bool txn_open = false;
  std::shared_ptr<Group> open;  // the group being filled (under mu)
  std::vector<DbPath> written;
  std::function<void(const std::vector<DbPath>&)> observer;
  // Stored bytes per player as committed (players counted so far), the changes of
  // the open group's finished writes, applied at its commit, and those of the
  // write under way, joining the group's when it ends well.
  std::unordered_map<std::string, std::int64_t> player_bytes;
  std::unordered_map<std::string, std::int64_t> group_bytes;
  std::unordered_map<std::string, std::int64_t> pending_bytes;
  bool recount_all = false;    // the write under way replaced "users" or the root
  bool group_recount = false;  // a finished write of the open group did

  std::int64_t RangeBytes(const std::string& p) {
    Query q(db, kSubtreeBytes);
    BindRange(q, p);
    q.Step();
    return q.Int(0);
  }

  std::int64_t PlayerBytes(const std::string& player) override {
    const bool counted = !recount_all && !group_recount;
    if (counted)
      if (auto it = player_bytes.find(player); it != player_bytes.end())
        return it->second + group_bytes[player] + pending_bytes[player];
    std::int64_t now = RangeBytes("users/" + player);
    if (counted) player_bytes[player] = now - group_bytes[player] - pending_bytes[player];
    return now;
  }

  // One write ended well: its changes join the group's.
  void Released() {
    group_recount = group_recount || recount_all;
    for (const auto& [player, delta] : pending_bytes) group_bytes[player] += delta;
    pending_bytes.clear();
    recount_all = false;
  }

  void RolledBack() {
    pending_bytes.clear();
    recount_all = false;
  }

  // The group committed (ok) or not: what is counted follows what is stored.
  void GroupEnded(bool ok) {
    if (!ok || group_recount) player_bytes.clear();
    else
      for (const auto& [player, delta] : group_bytes)
        if (auto it = player_bytes.find(player); it != player_bytes.end()) it->second += delta;
    group_bytes.clear();
    group_recount = false;
  }

  // The player whose stored bytes a write at `path` changes ("" for none).
  static std::string OwnerOf(const DbPath& path) {
    return path.size() >= 2 && path[0] == "users" ? path[1] : std::string();
  }
  std::function<void(int)> commit_hook;
  std::atomic<std::uint64_t> commits{0}, committed_writes{0}, failed_commits{0};

  // Group bookkeeping, the committer and the notifier.
  std::mutex bmu;
  std::condition_variable committer_cv;  // a group has writes, or stopping
  std::condition_variable done_cv;       // a group finished; the notifier went idle
  std::condition_variable notice_cv;     // a completion to run, or the committer ended
  bool committer_done = false;
  // Writers inside the writer or waiting for it. The committer takes the group
  // once they are out (at most kGroupWait after it was handed over), so every
  // write already under way shares the commit.
  std::atomic<int> active{0};
  std::atomic<bool> drain_wait{false};   // the committer waits for active to reach 0
  static constexpr std::chrono::milliseconds kGroupWait{1};
  std::shared_ptr<Group> ready;          // the group the committer is to commit next
  std::deque<std::function<void()>> notices;
  bool notifier_busy = false;
  bool stopping = false;
  std::thread committer;
  std::thread notifier;

  // Checkpoints (copying the WAL back into the database file, and that file's
  // fsync) run on a connection and thread of their own, so a commit never waits
  // for one. They take no write lock: the WAL is rewound only once a checkpoint
  // has copied every frame, which under a steady stream of commits the writer
  // finishes itself now and then (cheaply, as the frames are mostly copied).
  static constexpr int kCheckpointFrames = 500;
  static constexpr int kWriterCheckpointFrames = 4000;
  sqlite3* ckpt = nullptr;
  std::mutex ckpt_mu;
  std::condition_variable ckpt_cv;
  bool ckpt_wanted = false;
  bool ckpt_stop = false;
  std::thread checkpointer;

  // SQLite's hook after each commit on the writer, with the WAL's frame count.
  static int OnWalCommit(void* arg, sqlite3* conn, const char* name, int frames) {
    auto* m = static_cast<Impl*>(arg);
    if (frames >= kWriterCheckpointFrames) {
      // SQLITE_BUSY while the background checkpoint runs: the next commit tries again.
      sqlite3_wal_checkpoint_v2(conn, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (frames >= kCheckpointFrames) {
      std::lock_guard lock(m->ckpt_mu);
      m->ckpt_wanted = true;
      m->ckpt_cv.notify_one();
    }
    return SQLITE_OK;
  }

  void CheckpointLoop() {
    std::unique_lock lock(ckpt_mu);
    while (true) {
      ckpt_cv.wait(lock, [&] { return ckpt_wanted || ckpt_stop; });
      if (ckpt_stop) return;
      ckpt_wanted = false;
      lock.unlock();
      int rc = sqlite3_wal_checkpoint_v2(ckpt, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      if (rc != SQLITE_OK && rc != SQLITE_BUSY)
        Log::Warning(std::string("database: a checkpoint failed: ") + sqlite3_errmsg(ckpt));
      lock.lock();
    }
  }

  std::function<void(const std::vector<DbPath>&)> Observer() {
    std::lock_guard lock(mu);
    return observer;
  }

  std::optional<nlohmann::json> Get(const DbPath& path) override { return GetOn(db, path); }

  static std::optional<nlohmann::json> GetOn(sqlite3* conn, const DbPath& path) {
    std::string p = path.str();
    std::optional<Query> q;
    if (path.IsRoot()) {
      q.emplace(conn, "SELECT path, value FROM nodes");
    } else {
      q.emplace(conn, kSelectSubtree);
      BindRange(*q, p);
    }
    nlohmann::json out;
    bool any = false;
    while (q->Step()) {
      std::string row = q->Text(0);
      nlohmann::json value = nlohmann::json::parse(q->Text(1));
      if (!path.IsRoot() && row.size() == p.size()) return value;  // a leaf
      any = true;
      std::string_view rel(row);
      if (!path.IsRoot()) rel.remove_prefix(p.size() + 1);
      nlohmann::json* at = &out;
      for (const auto& key : SplitKeys(rel)) at = &(*at)[key];
      *at = std::move(value);
    }
    if (!any) return std::nullopt;
    return out;
  }

  // Commits the group handed over in `ready`; runs on the committer thread.
  void CommitLoop() {
    std::unique_lock b(bmu);
    while (true) {
      committer_cv.wait(b, [&] { return ready || stopping; });
      if (!ready) {  // stopping with nothing left
        committer_done = true;
        notice_cv.notify_all();
        return;
      }
      // Writers already at the writer join this group: one fsync for all.
      drain_wait = true;
      committer_cv.wait_for(b, kGroupWait, [&] { return active.load() == 0 || stopping; });
      drain_wait = false;
      std::shared_ptr<Group> group = ready;
      b.unlock();
      bool ok = false;
      {
        std::lock_guard w(mu);
        if (open != group) {  // already ended (SQLite rolled it back)
          b.lock();
          if (ready == group) ready.reset();
          continue;
        }
        open.reset();
        try {
          if (commit_hook) commit_hook(group->writes);
          if (sqlite3_get_autocommit(db)) throw std::runtime_error("the transaction was rolled back");
          Run(db, "COMMIT");
          ok = true;
        } catch (const std::exception& e) {
          Log::Error(std::string("database: a group commit failed: ") + e.what());
          if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        txn_open = false;
        GroupEnded(ok);
      }
      ++commits;
      if (ok) committed_writes += static_cast<std::uint64_t>(group->writes);
      else ++failed_commits;
      b.lock();
      if (ready == group) ready.reset();
      Finish(*group, ok);
    }
  }

  // Records a group's outcome and queues its waiters (bmu held).
  void Finish(Group& group, bool ok) {
    group.done = true;
    group.ok = ok;
    if (!group.waiters.empty())
      notices.push_back([waiters = std::move(group.waiters), ok] {
        for (const auto& w : waiters) {
          try {
            w(ok);
          } catch (const std::exception& e) {
            Log::Error(std::string("database: a completion failed: ") + e.what());
          }
        }
      });
    group.waiters.clear();
    notice_cv.notify_all();
    done_cv.notify_all();
  }

  // SQLite ended the open transaction by itself: its group fails (mu held).
  void FailOpen() {
    txn_open = false;
    GroupEnded(false);
    std::shared_ptr<Group> group = std::move(open);
    if (!group) return;
    ++failed_commits;
    std::lock_guard b(bmu);
    if (ready == group) ready.reset();
    Finish(*group, false);
  }

  // Runs completions in commit order; runs on the notifier thread.
  void NotifyLoop() {
    std::unique_lock b(bmu);
    while (true) {
      notice_cv.wait(b, [&] { return !notices.empty() || committer_done; });
      if (notices.empty()) return;
      auto fn = std::move(notices.front());
      notices.pop_front();
      notifier_busy = true;
      b.unlock();
      try {
        fn();
      } catch (const std::exception& e) {
        Log::Error(std::string("database: a completion failed: ") + e.what());
      }
      b.lock();
      notifier_busy = false;
      if (notices.empty()) done_cv.notify_all();
    }
  }

  // Hands the open group (with writes) to the committer.
  void Submit(const std::shared_ptr<Group>& g) {
    std::lock_guard b(bmu);
    if (!g->done && ready != g) {
      ready = g;
      committer_cv.notify_all();
    }
  }

  // Returns the bytes inserted (paths and JSON texts).
  std::int64_t InsertLeaves(const std::string& p, const nlohmann::json& value) {
    if (value.is_null()) return 0;
    if (value.is_object()) {
      std::int64_t bytes = 0;
      for (const auto& [key, child] : value.items()) {
        DbPath::CheckKey(key);
        bytes += InsertLeaves(p.empty() ? key : p + "/" + key, child);
      }
      return bytes;
    }
    if (p.empty()) throw OpError(op_code::kBadRequest, "the root holds children only");
    std::string text = value.dump();
    Query ins(db, "INSERT INTO nodes(path, value) VALUES(?1, ?2)");
    ins.Bind(1, p).Bind(2, text);
    ins.Run();
    return static_cast<std::int64_t>(p.size() + text.size());
  }

  void Put(const DbPath& path, const nlohmann::json& value) override {
    const std::string owner = OwnerOf(path);
    if (owner.empty() && (path.IsRoot() || path[0] == "users")) recount_all = true;
    std::int64_t removed = 0;
    // A leaf on the way down becomes an object holding the new child. Such leaves
    // are rare: each ancestor costs one lookup, and a delete only when it is there.
    std::string prefix;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      if (i) prefix += '/';
      prefix += path[i];
      Query size(db, kLeafBytes);
      size.Bind(1, prefix);
      if (!size.Step()) continue;
      if (!owner.empty() && i >= 1) removed += size.Int(0);
      Query del(db, "DELETE FROM nodes WHERE path = ?1");
      del.Bind(1, prefix);
      del.Run();
    }
    std::string p = path.str();
    if (path.IsRoot()) {
      Query del(db, "DELETE FROM nodes");
      del.Run();
    } else if (owner.empty()) {
      Query del(db, kDeleteSubtree);
      BindRange(del, p);
      del.Run();
    } else {
      // What the write replaces, counted for the player's stored bytes; a new
      // node (the common case) replaces nothing and needs no delete.
      Query old(db, kSubtreeRowsAndBytes);
      BindRange(old, p);
      old.Step();
      if (old.Int(0) > 0) {
        removed += old.Int(1);
        Query del(db, kDeleteSubtree);
        BindRange(del, p);
        del.Run();
      }
    }
    std::int64_t added = InsertLeaves(p, value);
    if (!owner.empty()) pending_bytes[owner] += added - removed;
    written.push_back(path);
  }

  void AppendLedger(const LedgerRow& row) override {
    Query q(db,
            "INSERT INTO ledger(player, delta, balance_after, reason, reference, time_ms) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    q.Bind(1, row.player).Bind(2, row.delta).Bind(3, row.balance_after).Bind(4, row.reason);
    q.Bind(5, row.reference).Bind(6, row.time_ms);
    q.Run();
  }

  std::vector<LedgerRow> LedgerWithReason(std::string_view reason) override {
    Query q(db,
            "SELECT seq, player, delta, balance_after, reason, reference, time_ms FROM ledger "
            "WHERE reason = ?1 ORDER BY seq");
    q.Bind(1, reason);
    std::vector<LedgerRow> rows;
    while (q.Step()) rows.push_back({q.Int(0), q.Text(1), q.Int(2), q.Int(3), q.Text(4), q.Text(5), q.Int(6)});
    return rows;
  }

  AccountRecords& accounts() override { return *account_records; }
  FileRecords& files() override { return *file_records; }
  PaidOnceRecords& paid_once() override { return *paid_once_records; }
};

namespace {

// The tree holds players' records, password hashes and session tokens: the database and
// its -wal and -shm files are readable by the server's user only. SQLite gives the side
// files the main file's mode, so the main file is made (or tightened to) 0600 before
// SQLite opens it; side files left by an older run are tightened too.
void KeepOwnerOnly(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) {
    (void)::fchmod(fd, 0600);
    ::close(fd);
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path side = file;
    side += suffix;
    (void)::chmod(side.c_str(), 0600);  // absent is fine
  }
}

}  // namespace

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file, std::function<std::int64_t()> now_ms)
    : impl_(std::make_unique<Impl>()) {
  KeepOwnerOnly(file);
  auto open = [&](sqlite3** conn) {
    if (sqlite3_open_v2(file.c_str(), conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
      std::string msg = *conn ? sqlite3_errmsg(*conn) : "out of memory";
      sqlite3_close(*conn);
      *conn = nullptr;
      throw std::runtime_error("cannot open database " + file.string() + ": " + msg);
    }
    sqlite3_busy_timeout(*conn, 10000);
  };
  open(&impl_->db);
  try {
    // WAL with synchronous=FULL: every commit is on disk (WAL fsynced) before it
    // returns, so an acknowledged write survives a kill or a power cut.
    ExecSql(impl_->db, "PRAGMA journal_mode=WAL");
    ExecSql(impl_->db, "PRAGMA synchronous=FULL");
    if (!now_ms) now_ms = WallClockMs;
    ExecSql(impl_->db, "BEGIN IMMEDIATE");
    try {
      sqlite::CreateSchema(impl_->db, now_ms());
      ExecSql(impl_->db, "COMMIT");
    } catch (...) {
      sqlite3_exec(impl_->db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    impl_->account_records = std::make_unique<sqlite::Accounts>(impl_->db);
    impl_->file_records = std::make_unique<sqlite::Files>(impl_->db);
    impl_->paid_once_records = std::make_unique<sqlite::PaidOnce>(impl_->db);
    open(&impl_->reader);
    open(&impl_->ckpt);
    ExecSql(impl_->ckpt, "PRAGMA synchronous=FULL");
    // The writer's own checkpoints give way to the checkpointer's (above).
    sqlite3_wal_autocheckpoint(impl_->db, 0);
    sqlite3_wal_hook(impl_->db, &Impl::OnWalCommit, impl_.get());
  } catch (...) {
    sqlite3_close(impl_->ckpt);
    sqlite3_close(impl_->reader);
    sqlite3_close(impl_->db);
    throw;
  }
  impl_->checkpointer = std::thread([this] { impl_->CheckpointLoop(); });
  impl_->committer = std::thread([this] { impl_->CommitLoop(); });
  impl_->notifier = std::thread([this] { impl_->NotifyLoop(); });
}

SqliteDatabase::~SqliteDatabase() {
  {
    std::lock_guard b(impl_->bmu);
    impl_->stopping = true;
    impl_->committer_cv.notify_all();
  }
  impl_->committer.join();
  impl_->notifier.join();
  {
    std::lock_guard lock(impl_->ckpt_mu);
    impl_->ckpt_stop = true;
    impl_->ckpt_cv.notify_all();
  }
  impl_->checkpointer.join();
  sqlite3_close(impl_->ckpt);
  {
    std::lock_guard w(impl_->mu);
    if (impl_->txn_open) sqlite3_exec(impl_->db, "COMMIT", nullptr, nullptr, nullptr);
  }
  FinalizeStatements(impl_->reader);
  sqlite3_close(impl_->reader);
  FinalizeStatements(impl_->db);
  sqlite3_close(impl_->db);
}

std::optional<nlohmann::json> SqliteDatabase::Get(const DbPath& path) {
  std::lock_guard lock(impl_->read_mu);
  return Impl::GetOn(impl_->reader, path);
}

void SqliteDatabase::Transact(const std::function<void(DbTxn&)>& fn) {
  Impl& m = *impl_;
  std::vector<DbPath> written;
  std::shared_ptr<Group> group;
  {
    // Counts this writer until it has left the writer (declared before the lock,
    // so it ends after the lock is released).
    struct Active {
      Impl& m;
      explicit Active(Impl& impl) : m(impl) { ++m.active; }
      ~Active() {
        if (--m.active == 0 && m.drain_wait.load()) {
          std::lock_guard b(m.bmu);
          m.committer_cv.notify_all();
        }
      }
    } active(m);
    std::unique_lock lock(m.mu);
    if (m.depth > 0) {  // joins the outer call
      ++m.depth;
      try {
        fn(m);
      } catch (...) {
        --m.depth;
        throw;
      }
      --m.depth;
      return;
    }
    if (!m.txn_open) {
      Run(m.db, "BEGIN IMMEDIATE");
      m.txn_open = true;
      m.open = std::make_shared<Group>();
    }
    Run(m.db, "SAVEPOINT one_write");
    m.depth = 1;
    m.written.clear();
    const auto changes_before = sqlite3_total_changes64(m.db);
    try {
      fn(m);
      Run(m.db, "RELEASE one_write");
      m.Released();
    } catch (...) {
      m.depth = 0;
      m.written.clear();
      m.RolledBack();
      if (sqlite3_get_autocommit(m.db)) {
        // SQLite ended the whole transaction (I/O error, disk full): the group's
        // group fails, and with it every write that joined it.
        m.FailOpen();
      } else {
        sqlite3_exec(m.db, "ROLLBACK TO one_write", nullptr, nullptr, nullptr);
        sqlite3_exec(m.db, "RELEASE one_write", nullptr, nullptr, nullptr);
      }
      throw;
    }
    m.depth = 0;
    written.swap(m.written);
    group = m.open;
    if (sqlite3_total_changes64(m.db) != changes_before) ++group->writes;
    if (group->writes == 0) {
      // Nothing of this group is waiting: a read-only call ends at once.
      Run(m.db, "COMMIT");
      m.GroupEnded(true);
      m.txn_open = false;
      m.open.reset();
      return;
    }
  }
  m.Submit(group);
  if (Deferral* d = OpenDeferral()) {
    Defer(*d, group, written);
    return;
  }
  {
    std::unique_lock b(m.bmu);
    m.done_cv.wait(b, [&] { return group->done; });
    if (!group->ok) ThrowFor(CommitOutcome::kFailed);
  }
  if (auto observer = m.Observer(); observer && !written.empty()) observer(written);
}

void SqliteDatabase::Flush() {
  Impl& m = *impl_;
  std::shared_ptr<Group> group;
  {
    std::lock_guard w(m.mu);
    group = m.open;
  }
  std::unique_lock b(m.bmu);
  if (group && group->writes > 0 && !group->done) {
    if (m.ready != group) {
      m.ready = group;
      m.committer_cv.notify_all();
    }
    m.done_cv.wait(b, [&] { return group->done; });
  }
  m.done_cv.wait(b, [&] { return m.notices.empty() && !m.notifier_busy; });
}

void SqliteDatabase::WhenCommitted(const PendingCommit& commit, std::function<void(CommitOutcome)> done) {
  Impl& m = *impl_;
  auto told = [done = std::move(done)](bool ok) { done(ok ? CommitOutcome::kStored : CommitOutcome::kFailed); };
  std::lock_guard b(m.bmu);
  auto group = std::static_pointer_cast<Group>(commit);
  if (!group || group->done) {
    bool ok = !group || group->ok;
    m.notices.push_back([told, ok] { told(ok); });
    m.notice_cv.notify_all();
  } else {
    group->waiters.push_back(told);
  }
}

std::vector<LedgerRow> SqliteDatabase::Ledger(std::string_view player) {
  std::lock_guard lock(impl_->read_mu);
  Query q(impl_->reader,
          "SELECT seq, player, delta, balance_after, reason, reference, time_ms FROM ledger "
          "WHERE player = ?1 ORDER BY seq");
  q.Bind(1, player);
  std::vector<LedgerRow> rows;
  while (q.Step())
    rows.push_back({q.Int(0), q.Text(1), q.Int(2), q.Int(3), q.Text(4), q.Text(5), q.Int(6)});
  return rows;
}

void SqliteDatabase::SetObserver(std::function<void(const std::vector<DbPath>&)> observer) {
  std::lock_guard lock(impl_->mu);
  impl_->observer = std::move(observer);
}

Database::CommitStats SqliteDatabase::Stats() const {
  return {impl_->commits.load(), impl_->committed_writes.load(), impl_->failed_commits.load()};
}

void SqliteDatabase::SetCommitHook(std::function<void(int writes)> hook) {
  std::lock_guard lock(impl_->mu);
  impl_->commit_hook = std::move(hook);
}

}  // namespace khela
