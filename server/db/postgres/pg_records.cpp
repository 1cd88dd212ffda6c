/*
 * Keeps accounts, sessions, password resets, phone codes, files and paid-once markers in
 * PostgreSQL tables, and creates those tables. Migrate has to have run before the stores are used.
 * Each store method is one parameterized statement passed to the read or write function its object
 * was given, so the transaction stays with whoever supplied those functions. Lookups return
 * nullopt when no row matches, while updates and deletes that match nothing pass silently.
 */
#include "server/db/postgres/pg_records.h"

namespace khela::pg {

namespace {

// These numbers are stored in sessions.kind, so changing one would change how existing rows are
// read.
constexpr std::int64_t kKindEmail = 1;
constexpr std::int64_t kKindPhone = 2;

// The schema, one migration per version; a version is never changed once shipped.
const char* const kMigrations[] = {
    // 1: every table of the store. Paths sort byte by byte ("C"), so a subtree is
    // one range of the primary key.
    "CREATE TABLE nodes(path TEXT COLLATE \"C\" PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE ledger(seq BIGSERIAL PRIMARY KEY, player TEXT NOT NULL, delta BIGINT NOT NULL,"
    " balance_after BIGINT NOT NULL, reason TEXT NOT NULL, reference TEXT NOT NULL, time_ms BIGINT NOT NULL);"
    "CREATE INDEX ledger_player ON ledger(player, seq);"
    "CREATE INDEX ledger_reason ON ledger(reason, seq);"
    "CREATE TABLE accounts(player_id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, pw_hash TEXT NOT NULL,"
    " display_name TEXT NOT NULL DEFAULT '', created_ms BIGINT NOT NULL);"
    "CREATE TABLE sessions(token_hash TEXT PRIMARY KEY, player_id TEXT NOT NULL, kind INTEGER NOT NULL,"
    " phone TEXT NOT NULL DEFAULT '', created_ms BIGINT NOT NULL, last_used_ms BIGINT NOT NULL);"
    "CREATE INDEX sessions_player ON sessions(player_id);"
    "CREATE TABLE resets(token_hash TEXT PRIMARY KEY, player_id TEXT NOT NULL, expires_ms BIGINT NOT NULL,"
    " used BOOLEAN NOT NULL DEFAULT false);"
    "CREATE TABLE phone_codes(vid TEXT PRIMARY KEY, phone TEXT NOT NULL, code_hash TEXT NOT NULL,"
    " expires_ms BIGINT NOT NULL, attempts_left INTEGER NOT NULL);"
    "CREATE TABLE files(path TEXT COLLATE \"C\" PRIMARY KEY, content_type TEXT NOT NULL, token TEXT NOT NULL,"
    " bytes BYTEA NOT NULL, updated_ms BIGINT NOT NULL);"
    "CREATE TABLE paid_once(kind TEXT NOT NULL, key TEXT NOT NULL, player TEXT NOT NULL, time_ms BIGINT NOT NULL,"
    " PRIMARY KEY(kind, key));",
};

// Reads the first column of the first row. nullopt means no row at all, so a stored empty string
// still counts as found.
std::optional<std::string> First(const Rows& rows) {
  if (rows.size() == 0) return std::nullopt;
  return rows.Text(0, 0);
}

}  // namespace

// Applies the migrations above the highest recorded version, in order. On an empty database MAX
// yields NULL, COALESCE makes it 0, and with one migration kLatest is 1, so version 1 runs and is
// recorded. The next call reads 1 and the loop does nothing. A version above kLatest is left as it
// is.
void Migrate(Link& link, std::int64_t) {
  link.Run("CREATE TABLE IF NOT EXISTS khela_schema(version INTEGER NOT NULL)");
  Rows v = link.Run("SELECT COALESCE(MAX(version), 0) FROM khela_schema");
  std::int64_t version = v.Int(0, 0);
  constexpr std::int64_t kLatest = static_cast<std::int64_t>(sizeof kMigrations / sizeof kMigrations[0]);
  for (std::int64_t next = version + 1; next <= kLatest; ++next) {
    // Version n sits at index n - 1. The text goes without parameters because one migration holds
    // several statements, which libpq accepts only that way.
    link.Run(kMigrations[next - 1]);
    // Recorded in the same transaction as the migration itself, so a rollback undoes both and the
    // version never runs ahead of the tables.
    link.Run("INSERT INTO khela_schema(version) VALUES($1)", {next});
  }
}

// ---- accounts and sessions ----

bool Accounts::EmailTaken(std::string_view email) {
  return read_("SELECT 1 FROM accounts WHERE email = $1", {email}).size() > 0;
}
bool Accounts::PlayerIdTaken(std::string_view id) {
  return read_("SELECT 1 FROM accounts WHERE player_id = $1", {id}).size() > 0;
}
void Accounts::AddAccount(const AccountRow& a, std::int64_t created_ms) {
  // player_id is the primary key and email is unique, so a duplicate of either makes the statement
  // fail instead of replacing the account.
  write_("INSERT INTO accounts(player_id, email, pw_hash, display_name, created_ms) VALUES($1, $2, $3, $4, $5)",
         {a.player_id, a.email, a.pw_hash, a.display_name, created_ms});
}
std::optional<AccountRow> Accounts::AccountByEmail(std::string_view email) {
  Rows r = read_("SELECT player_id, pw_hash, display_name FROM accounts WHERE email = $1", {email});
  if (r.size() == 0) return std::nullopt;
  return AccountRow{r.Text(0, 0), std::string(email), r.Text(0, 1), r.Text(0, 2)};
}
std::optional<std::string> Accounts::DisplayName(std::string_view id) {
  return First(read_("SELECT display_name FROM accounts WHERE player_id = $1", {id}));
}
std::optional<std::string> Accounts::Email(std::string_view id) {
  return First(read_("SELECT email FROM accounts WHERE player_id = $1", {id}));
}
void Accounts::SetDisplayName(std::string_view id, std::string_view name) {
  // An unknown id updates no row and is not reported.
  write_("UPDATE accounts SET display_name = $1 WHERE player_id = $2", {name, id});
}
void Accounts::SetPasswordHash(std::string_view id, std::string_view hash) {
  write_("UPDATE accounts SET pw_hash = $1 WHERE player_id = $2", {hash, id});
}
void Accounts::AddSession(std::string_view th, const Session& s, std::int64_t now_ms) {
  // $5 is used twice, so a new session starts with its last use equal to its creation time.
  write_("INSERT INTO sessions(token_hash, player_id, kind, phone, created_ms, last_used_ms)"
         " VALUES($1, $2, $3, $4, $5, $5)",
         {th, s.player_id, s.kind == AccountKind::Phone ? kKindPhone : kKindEmail, s.phone, now_ms});
}
std::optional<SessionRow> Accounts::SessionByToken(std::string_view th) {
  // The LEFT JOIN keeps a session whose player has no accounts row; its email then reads as an
  // empty string. An inner join would make such a session look missing.
  Rows r = read_("SELECT s.player_id, s.kind, s.phone, COALESCE(a.email, ''), s.last_used_ms FROM sessions s "
                 "LEFT JOIN accounts a ON a.player_id = s.player_id WHERE s.token_hash = $1",
                 {th});
  if (r.size() == 0) return std::nullopt;
  SessionRow row;
  row.player_id = r.Text(0, 0);
  // Any stored kind other than kKindPhone reads as Email.
  row.kind = r.Int(0, 1) == kKindPhone ? AccountKind::Phone : AccountKind::Email;
  row.phone = r.Text(0, 2);
  row.email = r.Text(0, 3);
  row.last_used_ms = r.Int(0, 4);
  return row;
}
void Accounts::TouchSession(std::string_view th, std::int64_t now_ms) {
  write_("UPDATE sessions SET last_used_ms = $1 WHERE token_hash = $2", {now_ms, th});
}
void Accounts::EndSession(std::string_view th) { write_("DELETE FROM sessions WHERE token_hash = $1", {th}); }
void Accounts::EndSessionsOf(std::string_view id) { write_("DELETE FROM sessions WHERE player_id = $1", {id}); }
void Accounts::AddReset(std::string_view th, std::string_view id, std::int64_t expires_ms) {
  // `used` is left to its column default, false, until MarkResetUsed sets it.
  write_("INSERT INTO resets(token_hash, player_id, expires_ms) VALUES($1, $2, $3)", {th, id, expires_ms});
}
std::optional<ResetRow> Accounts::ResetByToken(std::string_view th) {
  Rows r = read_("SELECT player_id, expires_ms, used FROM resets WHERE token_hash = $1", {th});
  if (r.size() == 0) return std::nullopt;
  // A boolean arrives as the text "t" or "f". Expiry and use are only reported here; the caller
  // has to check both.
  return ResetRow{r.Text(0, 0), r.Int(0, 1), r.Text(0, 2) == "t"};
}
void Accounts::MarkResetUsed(std::string_view th) { write_("UPDATE resets SET used = true WHERE token_hash = $1", {th}); }
void Accounts::DropExpiredPhoneCodes(std::int64_t now_ms) {
  // The bound is inclusive: a code with expires_ms 1000 is kept at 999 and deleted at 1000.
  write_("DELETE FROM phone_codes WHERE expires_ms <= $1", {now_ms});
}
void Accounts::AddPhoneCode(std::string_view vid, const PhoneCodeRow& c) {
  write_("INSERT INTO phone_codes(vid, phone, code_hash, expires_ms, attempts_left) VALUES($1, $2, $3, $4, $5)",
         {vid, c.phone, c.code_hash, c.expires_ms, c.attempts_left});
}
std::optional<PhoneCodeRow> Accounts::PhoneCode(std::string_view vid) {
  Rows r = read_("SELECT phone, code_hash, expires_ms, attempts_left FROM phone_codes WHERE vid = $1", {vid});
  if (r.size() == 0) return std::nullopt;
  return PhoneCodeRow{r.Text(0, 0), r.Text(0, 1), r.Int(0, 2), static_cast<int>(r.Int(0, 3))};
}
void Accounts::DropPhoneCode(std::string_view vid) { write_("DELETE FROM phone_codes WHERE vid = $1", {vid}); }
void Accounts::SpendPhoneAttempt(std::string_view vid) {
  // The server subtracts from the row's current value, so a count read earlier is never written
  // back.
  write_("UPDATE phone_codes SET attempts_left = attempts_left - 1 WHERE vid = $1", {vid});
}

// ---- files ----

std::int64_t Files::BytesUnder(std::string_view owner, std::string_view except) {
  // '0' is the character right after '/', so the range from owner + "/" up to owner + "0" holds
  // exactly the paths below the owner. For "ab" it takes "ab/x" but neither "ab" nor "abc/x". This
  // relies on the byte order of the path column. The path in `except` is left out, so a file about
  // to be replaced need not count against its own replacement, and no files at all sum to 0.
  Rows r = read_("SELECT COALESCE(SUM(octet_length(bytes)), 0) FROM files WHERE path >= $1 AND path < $2 AND path <> $3",
                 {std::string(owner) + "/", std::string(owner) + "0", except});
  return r.Int(0, 0);
}
void Files::Put(std::string_view path, const FileRow& f, std::int64_t now_ms) {
  // An existing path has its type, token, bytes and time all replaced, so the old token is gone
  // after a Put. The content travels as a binary parameter, so zero bytes in it survive.
  write_("INSERT INTO files(path, content_type, token, bytes, updated_ms) VALUES($1, $2, $3, $4, $5) "
         "ON CONFLICT(path) DO UPDATE SET content_type = $2, token = $3, bytes = $4, updated_ms = $5",
         {path, f.content_type, f.token, Param::Blob(f.bytes), now_ms});
}
std::optional<std::string> Files::Token(std::string_view path) {
  return First(read_("SELECT token FROM files WHERE path = $1", {path}));
}
std::optional<FileRow> Files::Get(std::string_view path) {
  Rows r = read_("SELECT content_type, token, bytes FROM files WHERE path = $1", {path});
  if (r.size() == 0) return std::nullopt;
  return FileRow{r.Text(0, 0), r.Text(0, 1), r.Bytes(0, 2)};
}

// ---- paid-once markers ----

std::optional<std::string> PaidOnce::Holder(std::string_view kind, std::string_view key) {
  return First(read_("SELECT player FROM paid_once WHERE kind = $1 AND key = $2", {kind, key}));
}
bool PaidOnce::Record(std::string_view kind, std::string_view key, std::string_view player, std::int64_t time_ms) {
  // The primary key on (kind, key) decides who is first. The first call inserts one row and
  // returns true; a repeat, even for another player, changes 0 rows, returns false and leaves the
  // first holder in place. Checking Holder beforehand is therefore not needed to avoid a
  // duplicate.
  Rows r = write_("INSERT INTO paid_once(kind, key, player, time_ms) VALUES($1, $2, $3, $4) "
                  "ON CONFLICT(kind, key) DO NOTHING",
                  {kind, key, player, time_ms});
  return r.Changed() == 1;
}

}  // namespace khela::pg
