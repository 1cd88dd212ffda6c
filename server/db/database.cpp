#include "server/db/database.h"

#include <sqlite3.h>

#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "server/core/op.h"
#include "server/db/sql.h"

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

class Database::Impl : public DbTxn {
 public:
  sqlite3* db = nullptr;
  std::recursive_mutex mu;
  int depth = 0;
  std::vector<DbPath> written;
  std::function<void(const std::vector<DbPath>&)> observer;
  // Stored bytes per player as committed (players counted so far), and the changes
  // of the open transaction, applied at its commit.
  std::unordered_map<std::string, std::int64_t> player_bytes;
  std::unordered_map<std::string, std::int64_t> pending_bytes;
  bool recount_all = false;  // the open transaction replaced "users" or the root

  std::int64_t RangeBytes(const std::string& p) {
    Query q(db, kSubtreeBytes);
    BindRange(q, p);
    q.Step();
    return q.Int(0);
  }

  std::int64_t PlayerBytes(const std::string& player) override {
    if (!recount_all)
      if (auto it = player_bytes.find(player); it != player_bytes.end()) return it->second + pending_bytes[player];
    std::int64_t now = RangeBytes("users/" + player);
    if (!recount_all) player_bytes[player] = now - pending_bytes[player];
    return now;
  }

  void Committed() {
    if (recount_all) player_bytes.clear();
    for (const auto& [player, delta] : pending_bytes)
      if (auto it = player_bytes.find(player); it != player_bytes.end()) it->second += delta;
    pending_bytes.clear();
    recount_all = false;
  }

  void RolledBack() {
    pending_bytes.clear();
    recount_all = false;
  }

  // The player whose stored bytes a write at `path` changes ("" for none).
  static std::string OwnerOf(const DbPath& path) {
    return path.size() >= 2 && path[0] == "users" ? path[1] : std::string();
  }

  std::optional<nlohmann::json> Get(const DbPath& path) override {
    std::string p = path.str();
    std::optional<Query> q;
    if (path.IsRoot()) {
      q.emplace(db, "SELECT path, value FROM nodes");
    } else {
      q.emplace(db, kSelectSubtree);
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
    // A leaf on the way down becomes an object holding the new child.
    std::string prefix;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      prefix += (i ? "/" : "") + path[i];
      if (!owner.empty() && i >= 1) {
        Query size(db, "SELECT LENGTH(CAST(path AS BLOB)) + LENGTH(CAST(value AS BLOB)) FROM nodes WHERE path = ?1");
        size.Bind(1, prefix);
        if (size.Step()) removed += size.Int(0);
      }
      Query del(db, "DELETE FROM nodes WHERE path = ?1");
      del.Bind(1, prefix);
      del.Run();
    }
    std::string p = path.str();
    if (path.IsRoot()) {
      Query del(db, "DELETE FROM nodes");
      del.Run();
    } else {
      if (!owner.empty()) removed += RangeBytes(p);
      Query del(db, kDeleteSubtree);
      BindRange(del, p);
      del.Run();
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

  sqlite3* handle() override { return db; }
};

Database::Database(const std::filesystem::path& file) : impl_(std::make_unique<Impl>()) {
  if (sqlite3_open_v2(file.c_str(), &impl_->db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string msg = impl_->db ? sqlite3_errmsg(impl_->db) : "out of memory";
    sqlite3_close(impl_->db);
    throw std::runtime_error("cannot open database " + file.string() + ": " + msg);
  }
  try {
    sqlite3_busy_timeout(impl_->db, 10000);
    // WAL with synchronous=FULL: every commit is on disk (WAL fsynced) before it
    // returns, so an acknowledged write survives a kill or a power cut.
    ExecSql(impl_->db, "PRAGMA journal_mode=WAL");
    ExecSql(impl_->db, "PRAGMA synchronous=FULL");
    ExecSql(impl_->db,
            "CREATE TABLE IF NOT EXISTS nodes(path TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;"
            "CREATE TABLE IF NOT EXISTS ledger(seq INTEGER PRIMARY KEY AUTOINCREMENT, player TEXT NOT NULL,"
            " delta INTEGER NOT NULL, balance_after INTEGER NOT NULL, reason TEXT NOT NULL,"
            " reference TEXT NOT NULL, time_ms INTEGER NOT NULL);"
            "CREATE INDEX IF NOT EXISTS ledger_player ON ledger(player, seq);");
  } catch (...) {
    sqlite3_close(impl_->db);
    throw;
  }
}

Database::~Database() {
  FinalizeStatements(impl_->db);
  sqlite3_close(impl_->db);
}

std::optional<nlohmann::json> Database::Get(const DbPath& path) {
  std::lock_guard lock(impl_->mu);
  return impl_->Get(path);
}

void Database::Put(const DbPath& path, const nlohmann::json& value) {
  Transact([&](DbTxn& txn) { txn.Put(path, value); });
}

void Database::Transact(const std::function<void(DbTxn&)>& fn) {
  std::vector<DbPath> written;
  std::function<void(const std::vector<DbPath>&)> observer;
  {
    std::lock_guard lock(impl_->mu);
    if (impl_->depth > 0) {  // joins the open transaction
      ++impl_->depth;
      try {
        fn(*impl_);
      } catch (...) {
        --impl_->depth;
        throw;
      }
      --impl_->depth;
      return;
    }
    ExecSql(impl_->db, "BEGIN IMMEDIATE");
    impl_->depth = 1;
    impl_->written.clear();
    try {
      fn(*impl_);
      ExecSql(impl_->db, "COMMIT");
    } catch (...) {
      impl_->depth = 0;
      impl_->written.clear();
      impl_->RolledBack();
      sqlite3_exec(impl_->db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    impl_->Committed();
    impl_->depth = 0;
    written.swap(impl_->written);
    observer = impl_->observer;
  }
  if (observer && !written.empty()) observer(written);
}

std::vector<LedgerRow> Database::Ledger(std::string_view player) {
  std::lock_guard lock(impl_->mu);
  Query q(impl_->db,
          "SELECT seq, player, delta, balance_after, reason, reference, time_ms FROM ledger "
          "WHERE player = ?1 ORDER BY seq");
  q.Bind(1, player);
  std::vector<LedgerRow> rows;
  while (q.Step())
    rows.push_back({q.Int(0), q.Text(1), q.Int(2), q.Int(3), q.Text(4), q.Text(5), q.Int(6)});
  return rows;
}

void Database::SetObserver(std::function<void(const std::vector<DbPath>&)> observer) {
  std::lock_guard lock(impl_->mu);
  impl_->observer = std::move(observer);
}

}  // namespace khela
