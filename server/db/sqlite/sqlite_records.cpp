/*
 * Keeps accounts, sessions, password resets, phone codes, stored files and paid-once markers as
 * rows of their own SQLite tables. CreateSchema has to run first, because the methods prepare
 * their statements against its tables and columns. Each method then runs short parameterized
 * statements on the connection its object holds. The database gives these objects its writer
 * connection, so inside Transact their changes commit or roll back together with the tree writes
 * around them. Lookups hand back expiry times, used flags and remaining attempts as stored, and
 * judging them is left to the caller.
 */
#include "server/db/sqlite/sqlite_records.h"

#include <sqlite3.h>

#include "server/db/sqlite/sql.h"

namespace khela::sqlite {

namespace {

// These numbers are stored in sessions.kind, so changing one would change the meaning of rows
// already written.
constexpr std::int64_t kKindEmail = 1;
constexpr std::int64_t kKindPhone = 2;

// One row's first text column, or nullopt when there is no row.
std::optional<std::string> OneText(sqlite3* db, const char* sql, std::string_view key) {
  // The SQL must take the key as ?1 and select the wanted text first. Step runs once, so further
  // rows would be ignored.
  Query q(db, sql);
  q.Bind(1, key);
  if (!q.Step()) return std::nullopt;
  return q.Text(0);
}

bool Exists(sqlite3* db, const char* sql, std::string_view key) {
  Query q(db, sql);
  q.Bind(1, key);
  return q.Step();
}

// A key that matches no row is not an error: the statement changes nothing and the caller is not
// told.
void RunWithKey(sqlite3* db, const char* sql, std::string_view key) {
  Query q(db, sql);
  q.Bind(1, key);
  q.Run();
}

}  // namespace

// Safe to repeat at every opening, since existing tables are left as they are. For the same
// reason, editing a CREATE TABLE text does not alter a table already on disk: a new column needs
// its own step, like last_used_ms below. The constructor wraps the call in a transaction, so a
// failure midway leaves no half-made schema.
void CreateSchema(sqlite3* db, std::int64_t now_ms) {
  ExecSql(db,
          "CREATE TABLE IF NOT EXISTS nodes(path TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;"
          "CREATE TABLE IF NOT EXISTS ledger(seq INTEGER PRIMARY KEY AUTOINCREMENT, player TEXT NOT NULL,"
          " delta INTEGER NOT NULL, balance_after INTEGER NOT NULL, reason TEXT NOT NULL,"
          " reference TEXT NOT NULL, time_ms INTEGER NOT NULL);"
          "CREATE INDEX IF NOT EXISTS ledger_player ON ledger(player, seq);"
          "CREATE TABLE IF NOT EXISTS accounts(player_id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE,"
          " pw_hash TEXT NOT NULL, display_name TEXT NOT NULL DEFAULT '', created_ms INTEGER NOT NULL);"
          "CREATE TABLE IF NOT EXISTS sessions(token_hash TEXT PRIMARY KEY, player_id TEXT NOT NULL,"
          " kind INTEGER NOT NULL, phone TEXT NOT NULL DEFAULT '', created_ms INTEGER NOT NULL);"
          "CREATE TABLE IF NOT EXISTS resets(token_hash TEXT PRIMARY KEY, player_id TEXT NOT NULL,"
          " expires_ms INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0);"
          "CREATE TABLE IF NOT EXISTS phone_codes(vid TEXT PRIMARY KEY, phone TEXT NOT NULL,"
          " code_hash TEXT NOT NULL, expires_ms INTEGER NOT NULL, attempts_left INTEGER NOT NULL);"
          "CREATE TABLE IF NOT EXISTS files(path TEXT PRIMARY KEY, content_type TEXT NOT NULL,"
          " token TEXT NOT NULL, bytes BLOB NOT NULL, updated_ms INTEGER NOT NULL);"
          "CREATE TABLE IF NOT EXISTS paid_once(kind TEXT NOT NULL, key TEXT NOT NULL, player TEXT NOT NULL,"
          " time_ms INTEGER NOT NULL, PRIMARY KEY(kind, key)) WITHOUT ROWID;");
  // Sessions end after a time unused; rows from before this column count from now.
  bool has_last_used = false;
  {
    // The CREATE above lacks this column, so a new database takes the ALTER path too. The inner
    // scope ends this query before the table is altered.
    Query cols(db, "SELECT 1 FROM pragma_table_info('sessions') WHERE name = 'last_used_ms'");
    has_last_used = cols.Step();
  }
  if (!has_last_used) {
    // SQLite demands a non-null default when it adds a NOT NULL column. The 0 is only a filler:
    // left in place, it would make old sessions look unused for the longest time, so the UPDATE
    // dates them now.
    ExecSql(db, "ALTER TABLE sessions ADD COLUMN last_used_ms INTEGER NOT NULL DEFAULT 0");
    Query q(db, "UPDATE sessions SET last_used_ms = ?1");
    q.Bind(1, now_ms);
    q.Run();
  }
}

// ---- accounts and sessions ----

bool Accounts::EmailTaken(std::string_view email) {
  // The column uses SQLite's default byte-wise comparison, so "A@x" and "a@x" are different emails
  // here.
  return Exists(db_, "SELECT 1 FROM accounts WHERE email = ?1", email);
}

bool Accounts::PlayerIdTaken(std::string_view player_id) {
  return Exists(db_, "SELECT 1 FROM accounts WHERE player_id = ?1", player_id);
}

void Accounts::AddAccount(const AccountRow& a, std::int64_t created_ms) {
  // player_id is the primary key and email is UNIQUE, so a duplicate of either makes the insert
  // fail rather than replace the account.
  Query ins(db_,
            "INSERT INTO accounts(player_id, email, pw_hash, display_name, created_ms) VALUES(?1, ?2, ?3, ?4, ?5)");
  ins.Bind(1, a.player_id).Bind(2, a.email).Bind(3, a.pw_hash).Bind(4, a.display_name).Bind(5, created_ms);
  ins.Run();
}

std::optional<AccountRow> Accounts::AccountByEmail(std::string_view email) {
  Query q(db_, "SELECT player_id, pw_hash, display_name FROM accounts WHERE email = ?1");
  q.Bind(1, email);
  if (!q.Step()) return std::nullopt;
  return AccountRow{q.Text(0), std::string(email), q.Text(1), q.Text(2)};
}

std::optional<std::string> Accounts::DisplayName(std::string_view player_id) {
  return OneText(db_, "SELECT display_name FROM accounts WHERE player_id = ?1", player_id);
}

std::optional<std::string> Accounts::Email(std::string_view player_id) {
  return OneText(db_, "SELECT email FROM accounts WHERE player_id = ?1", player_id);
}

void Accounts::SetDisplayName(std::string_view player_id, std::string_view name) {
  Query q(db_, "UPDATE accounts SET display_name = ?1 WHERE player_id = ?2");
  q.Bind(1, name).Bind(2, player_id);
  q.Run();
}

void Accounts::SetPasswordHash(std::string_view player_id, std::string_view pw_hash) {
  Query q(db_, "UPDATE accounts SET pw_hash = ?1 WHERE player_id = ?2");
  q.Bind(1, pw_hash).Bind(2, player_id);
  q.Run();
}

void Accounts::AddSession(std::string_view token_hash, const Session& s, std::int64_t now_ms) {
  // ?5 is used twice: a new session counts as last used at the moment it was created.
  Query q(db_,
          "INSERT INTO sessions(token_hash, player_id, kind, phone, created_ms, last_used_ms)"
          " VALUES(?1, ?2, ?3, ?4, ?5, ?5)");
  q.Bind(1, token_hash).Bind(2, s.player_id);
  q.Bind(3, s.kind == AccountKind::Phone ? kKindPhone : kKindEmail);
  q.Bind(4, s.phone).Bind(5, now_ms);
  q.Run();
}

std::optional<SessionRow> Accounts::SessionByToken(std::string_view token_hash) {
  // The LEFT JOIN keeps sessions whose player has no accounts row, and COALESCE turns their
  // missing email into "". Reading a session does not renew it; TouchSession does.
  Query q(db_,
          "SELECT s.player_id, s.kind, s.phone, COALESCE(a.email, ''), s.last_used_ms FROM sessions s "
          "LEFT JOIN accounts a ON a.player_id = s.player_id WHERE s.token_hash = ?1");
  q.Bind(1, token_hash);
  if (!q.Step()) return std::nullopt;
  SessionRow row;
  row.player_id = q.Text(0);
  row.kind = q.Int(1) == kKindPhone ? AccountKind::Phone : AccountKind::Email;
  row.phone = q.Text(2);
  row.email = q.Text(3);
  row.last_used_ms = q.Int(4);
  return row;
}

void Accounts::TouchSession(std::string_view token_hash, std::int64_t now_ms) {
  Query q(db_, "UPDATE sessions SET last_used_ms = ?1 WHERE token_hash = ?2");
  q.Bind(1, now_ms).Bind(2, token_hash);
  q.Run();
}

void Accounts::EndSession(std::string_view token_hash) {
  RunWithKey(db_, "DELETE FROM sessions WHERE token_hash = ?1", token_hash);
}

void Accounts::EndSessionsOf(std::string_view player_id) {
  RunWithKey(db_, "DELETE FROM sessions WHERE player_id = ?1", player_id);
}

void Accounts::AddReset(std::string_view token_hash, std::string_view player_id, std::int64_t expires_ms) {
  // The used column is left out and takes its default of 0.
  Query ins(db_, "INSERT INTO resets(token_hash, player_id, expires_ms) VALUES(?1, ?2, ?3)");
  ins.Bind(1, token_hash).Bind(2, player_id).Bind(3, expires_ms);
  ins.Run();
}

std::optional<ResetRow> Accounts::ResetByToken(std::string_view token_hash) {
  Query q(db_, "SELECT player_id, expires_ms, used FROM resets WHERE token_hash = ?1");
  q.Bind(1, token_hash);
  if (!q.Step()) return std::nullopt;
  return ResetRow{q.Text(0), q.Int(1), q.Int(2) != 0};
}

void Accounts::MarkResetUsed(std::string_view token_hash) {
  // The row stays, so a later ResetByToken still finds the token and reports it as used.
  RunWithKey(db_, "UPDATE resets SET used = 1 WHERE token_hash = ?1", token_hash);
}

void Accounts::DropExpiredPhoneCodes(std::int64_t now_ms) {
  // The bound is inclusive: at now_ms 5000 a code expiring at 5000 goes and one expiring at 5001
  // stays.
  Query del(db_, "DELETE FROM phone_codes WHERE expires_ms <= ?1");
  del.Bind(1, now_ms);
  del.Run();
}

void Accounts::AddPhoneCode(std::string_view vid, const PhoneCodeRow& c) {
  Query ins(db_,
            "INSERT INTO phone_codes(vid, phone, code_hash, expires_ms, attempts_left) VALUES(?1, ?2, ?3, ?4, ?5)");
  ins.Bind(1, vid).Bind(2, c.phone).Bind(3, c.code_hash).Bind(4, c.expires_ms);
  ins.Bind(5, static_cast<std::int64_t>(c.attempts_left));
  ins.Run();
}

std::optional<PhoneCodeRow> Accounts::PhoneCode(std::string_view vid) {
  Query q(db_, "SELECT phone, code_hash, expires_ms, attempts_left FROM phone_codes WHERE vid = ?1");
  q.Bind(1, vid);
  if (!q.Step()) return std::nullopt;
  return PhoneCodeRow{q.Text(0), q.Text(1), q.Int(2), static_cast<int>(q.Int(3))};
}

void Accounts::DropPhoneCode(std::string_view vid) {
  RunWithKey(db_, "DELETE FROM phone_codes WHERE vid = ?1", vid);
}

void Accounts::SpendPhoneAttempt(std::string_view vid) {
  // Subtracting inside the UPDATE spares the caller a read first. A code with 1 attempt left stays
  // in the table with 0 until it is dropped.
  RunWithKey(db_, "UPDATE phone_codes SET attempts_left = attempts_left - 1 WHERE vid = ?1", vid);
}

// ---- files ----

std::int64_t Files::BytesUnder(std::string_view owner, std::string_view except) {
  // For owner "ab" the range runs from "ab/" up to "ab0", so it takes "ab/x" but not "abc/x".
  // `except` is a full path whose size is left out, as when that file is about to be replaced:
  // with files of 300 and 200 bytes, excepting the second gives 300. SUM over no rows is NULL,
  // which COALESCE makes 0, so there is always one row to read.
  Query used(db_,
             "SELECT COALESCE(SUM(LENGTH(bytes)), 0) FROM files WHERE path >= ?1 AND path < ?2 AND path != ?3");
  used.Bind(1, std::string(owner) + "/").Bind(2, std::string(owner) + "0").Bind(3, except);
  used.Step();
  return used.Int(0);
}

void Files::Put(std::string_view path, const FileRow& f, std::int64_t now_ms) {
  Query q(db_,
          "INSERT INTO files(path, content_type, token, bytes, updated_ms) VALUES(?1, ?2, ?3, ?4, ?5) "
          "ON CONFLICT(path) DO UPDATE SET content_type = ?2, token = ?3, bytes = ?4, updated_ms = ?5");
  // Bound as a blob so that LENGTH in BytesUnder counts bytes; for text it would count characters
  // and stop at a NUL. Replacing a file also replaces its token.
  q.Bind(1, path).Bind(2, f.content_type).Bind(3, f.token).BindBlob(4, f.bytes).Bind(5, now_ms);
  q.Run();
}

std::optional<std::string> Files::Token(std::string_view path) {
  return OneText(db_, "SELECT token FROM files WHERE path = ?1", path);
}

std::optional<FileRow> Files::Get(std::string_view path) {
  Query q(db_, "SELECT content_type, token, bytes FROM files WHERE path = ?1");
  q.Bind(1, path);
  if (!q.Step()) return std::nullopt;
  return FileRow{q.Text(0), q.Text(1), q.Blob(2)};
}

// ---- paid-once markers ----

std::optional<std::string> PaidOnce::Holder(std::string_view kind, std::string_view key) {
  Query q(db_, "SELECT player FROM paid_once WHERE kind = ?1 AND key = ?2");
  q.Bind(1, kind).Bind(2, key);
  if (!q.Step()) return std::nullopt;
  return q.Text(0);
}

bool PaidOnce::Record(std::string_view kind, std::string_view key, std::string_view player, std::int64_t time_ms) {
  // The primary key (kind, key) decides who is first: if "p1" holds a marker, recording it for
  // "p2" is ignored and returns false, and Holder still gives "p1". The same player recording
  // again also gets false.
  Query q(db_, "INSERT OR IGNORE INTO paid_once(kind, key, player, time_ms) VALUES(?1, ?2, ?3, ?4)");
  q.Bind(1, kind).Bind(2, key).Bind(3, player).Bind(4, time_ms);
  q.Run();
  // Read this before any other write on the connection, which would overwrite the count. An
  // ignored insert leaves it at 0.
  return ChangedRows(db_) == 1;
}

}  // namespace khela::sqlite
