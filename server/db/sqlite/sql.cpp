/*
 * Wraps SQLite statements in a Query that binds values, steps through rows and reads columns,
 * throwing std::runtime_error on failure. Constructing a Query takes an idle statement from a
 * process-wide cache or prepares one, and destroying it puts the statement back. Queries on a
 * connection must be gone before FinalizeStatements runs for it, since each one points into that
 * connection's cache entry.
 */
#include "server/db/sqlite/sql.h"

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace khela {

namespace {

// Prepared statements are kept per connection and SQL text and reused: a query
// borrows one (or prepares a new one when all are in use) and gives it back reset.
// After a text's first use, borrowing and returning allocate nothing.
struct StatementCache {
  std::mutex mu;
  // std::less<> lets the SQL text be looked up as a string_view without building a string.
  std::map<sqlite3*, std::map<std::string, std::vector<sqlite3_stmt*>, std::less<>>> idle;
};
StatementCache& Cache() {
  static StatementCache cache;
  return cache;
}

[[noreturn]] void Fail(sqlite3* db, const char* what) {
  throw std::runtime_error(std::string("sqlite: ") + what + ": " + sqlite3_errmsg(db));
}
}  // namespace

Query::Query(sqlite3* db, const char* sql) : db_(db) {
  {
    std::lock_guard lock(Cache().mu);
    auto& texts = Cache().idle[db];
    auto it = texts.find(std::string_view(sql));
    if (it == texts.end()) it = texts.emplace(sql, std::vector<sqlite3_stmt*>()).first;
    // Map nodes do not move when other entries are added, so this pointer holds until
    // FinalizeStatements erases the connection.
    idle_ = &it->second;
    if (!idle_->empty()) {
      stmt_ = idle_->back();
      idle_->pop_back();
      return;
    }
  }
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) Fail(db, "prepare");
}

Query::~Query() {
  // The reset result is ignored because it only repeats an error that Step has already thrown.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  std::lock_guard lock(Cache().mu);
  idle_->push_back(stmt_);
}

// Call this before closing the connection: sqlite3_close refuses while statements remain, and a
// later connection at the same address would find the stale entries.
void FinalizeStatements(sqlite3* db) {
  std::lock_guard lock(Cache().mu);
  auto it = Cache().idle.find(db);
  if (it == Cache().idle.end()) return;
  for (auto& [_, stmts] : it->second)
    for (sqlite3_stmt* stmt : stmts) sqlite3_finalize(stmt);
  Cache().idle.erase(it);
}

Query& Query::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before Step.
  // Parameter indexes start at 1, while result columns start at 0.
  if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK)
    Fail(db_, "bind");
  return *this;
}

Query& Query::Bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) Fail(db_, "bind");
  return *this;
}

Query& Query::BindBlob(int index, std::string_view bytes) {
  if (sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK)
    Fail(db_, "bind");
  return *this;
}

Query& Query::BindNull(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) Fail(db_, "bind");
  return *this;
}

bool Query::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail(db_, "step");
}

void Query::Run() {
  while (Step()) {
  }
}

std::string Query::Text(int column) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // Asked after the text call, which may convert the value and change its length.
  int n = sqlite3_column_bytes(stmt_, column);
  return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

std::int64_t Query::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Query::Blob(int column) const {
  const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  int n = sqlite3_column_bytes(stmt_, column);
  return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

// Ask this before reading the column with Text, Int or Blob, because SQLite leaves the type
// undefined after a conversion. Text and Blob give an empty string for NULL, and Int gives 0.
bool Query::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

void ExecSql(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    // The message is SQLite's allocation, so it is copied before being freed.
    std::string msg = err ? err : "unknown";
    sqlite3_free(err);
    throw std::runtime_error("sqlite: " + msg);
  }
}

// Counts the latest finished INSERT, UPDATE or DELETE on this connection, so read it before
// running another.
int ChangedRows(sqlite3* db) { return sqlite3_changes(db); }

}  // namespace khela
