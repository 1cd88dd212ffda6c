/*
 * Adapts three abstract record interfaces to one SQLite handle: accounts with their sessions,
 * resets and phone codes, uploaded files, and things paid once. The classes hold just a raw
 * pointer taken at construction, so all state lives in the database and not in these objects.
 * Callers work through the base interfaces, as FileStore does with txn.files(). CreateSchema makes
 * the tables, so it has to run on a file before its stores are used.
 */
#pragma once
// The record stores of DbTxn on SQLite's writer connection, and the schema of
// every table the server keeps.
#include <cstdint>

#include "server/db/account_records.h"
#include "server/db/file_records.h"
#include "server/db/paid_once_records.h"

// A forward declaration is enough because only pointers to the handle appear here, so includers
// need not pull in sqlite3.h.
struct sqlite3;

namespace khela::sqlite {

// Creates the tables a fresh file lacks and adds the columns an older file lacks;
// rows a new column needs a time for get `now_ms`.
void CreateSchema(sqlite3* db, std::int64_t now_ms);

class Accounts : public AccountRecords {
 public:
  explicit Accounts(sqlite3* db) : db_(db) {}
  bool EmailTaken(std::string_view email) override;
  bool PlayerIdTaken(std::string_view player_id) override;
  void AddAccount(const AccountRow& account, std::int64_t created_ms) override;
  std::optional<AccountRow> AccountByEmail(std::string_view email) override;
  std::optional<std::string> DisplayName(std::string_view player_id) override;
  std::optional<std::string> Email(std::string_view player_id) override;
  void SetDisplayName(std::string_view player_id, std::string_view name) override;
  void SetPasswordHash(std::string_view player_id, std::string_view pw_hash) override;
  void AddSession(std::string_view token_hash, const Session& session, std::int64_t now_ms) override;
  std::optional<SessionRow> SessionByToken(std::string_view token_hash) override;
  void TouchSession(std::string_view token_hash, std::int64_t now_ms) override;
  void EndSession(std::string_view token_hash) override;
  void EndSessionsOf(std::string_view player_id) override;
  void AddReset(std::string_view token_hash, std::string_view player_id, std::int64_t expires_ms) override;
  std::optional<ResetRow> ResetByToken(std::string_view token_hash) override;
  void MarkResetUsed(std::string_view token_hash) override;
  void DropExpiredPhoneCodes(std::int64_t now_ms) override;
  void AddPhoneCode(std::string_view verification_id, const PhoneCodeRow& code) override;
  std::optional<PhoneCodeRow> PhoneCode(std::string_view verification_id) override;
  void DropPhoneCode(std::string_view verification_id) override;
  void SpendPhoneAttempt(std::string_view verification_id) override;

 private:
  // Not owned: no destructor here closes it, so the connection must outlive this object.
  sqlite3* db_;
};

class Files : public FileRecords {
 public:
  explicit Files(sqlite3* db) : db_(db) {}
  // FileStore::Upload passes the first path key as `owner` and the path being replaced as
  // `except`.
  std::int64_t BytesUnder(std::string_view owner, std::string_view except) override;
  // Upload calls this in the same transaction as BytesUnder, so the quota is tested against the
  // sum this write adds to.
  void Put(std::string_view path, const FileRow& file, std::int64_t now_ms) override;
  // Lets FileStore::Url build an address without asking for the file's bytes, as Get would.
  std::optional<std::string> Token(std::string_view path) override;
  std::optional<FileRow> Get(std::string_view path) override;

 private:
  sqlite3* db_;
};

class PaidOnce : public PaidOnceRecords {
 public:
  explicit PaidOnce(sqlite3* db) : db_(db) {}
  std::optional<std::string> Holder(std::string_view kind, std::string_view key) override;
  bool Record(std::string_view kind, std::string_view key, std::string_view player, std::int64_t time_ms) override;

 private:
  sqlite3* db_;
};

}  // namespace khela::sqlite
