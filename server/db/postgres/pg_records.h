/*
 * Declares the PostgreSQL versions of the account, file and paid-once record interfaces, plus the
 * migration that builds their tables. The stores hold no connection and no rows, just two
 * functions that run statements, one for reads and one for writes. Sending a statement through the
 * right one matters, because the write function is how the transaction learns that it has
 * something to commit.
 */
#pragma once
// The record stores of DbTxn on one PostgreSQL transaction, and the store's schema.
#include <cstdint>
#include <functional>

#include "server/db/account_records.h"
#include "server/db/file_records.h"
#include "server/db/paid_once_records.h"
#include "server/db/postgres/pg_link.h"

namespace khela::pg {

// Brings the schema to its latest version (inside the caller's transaction, which
// holds the migration lock); `now_ms` dates rows a migration fills in.
void Migrate(Link& link, std::int64_t now_ms);

// Runs a statement that writes: the transaction then has something to commit.
using WriteFn = std::function<Rows(const char* sql, const std::vector<Param>& params)>;
using ReadFn = std::function<Rows(const char* sql, const std::vector<Param>& params)>;

// Covers four tables: accounts, sessions, resets and phone_codes. Sessions and resets are looked
// up by a token hash and phone codes by their verification id, and the methods use these values as
// given, without hashing anything themselves.
class Accounts : public AccountRecords {
 public:
  // ReadFn and WriteFn are the same type, so swapped arguments would compile; the read function
  // comes first.
  Accounts(ReadFn read, WriteFn write) : read_(std::move(read)), write_(std::move(write)) {}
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
  // Sets a flag and keeps the row, so a later ResetByToken still finds the token and reports it as
  // used.
  void MarkResetUsed(std::string_view token_hash) override;
  void DropExpiredPhoneCodes(std::int64_t now_ms) override;
  void AddPhoneCode(std::string_view verification_id, const PhoneCodeRow& code) override;
  std::optional<PhoneCodeRow> PhoneCode(std::string_view verification_id) override;
  void DropPhoneCode(std::string_view verification_id) override;
  void SpendPhoneAttempt(std::string_view verification_id) override;

 private:
  ReadFn read_;
  WriteFn write_;
};

// Stores file contents in the database row itself, next to their type and token. Token reads just
// the token and so avoids loading the bytes, which Get always fetches.
class Files : public FileRecords {
 public:
  Files(ReadFn read, WriteFn write) : read_(std::move(read)), write_(std::move(write)) {}
  std::int64_t BytesUnder(std::string_view owner, std::string_view except) override;
  void Put(std::string_view path, const FileRow& file, std::int64_t now_ms) override;
  std::optional<std::string> Token(std::string_view path) override;
  std::optional<FileRow> Get(std::string_view path) override;

 private:
  ReadFn read_;
  WriteFn write_;
};

// Remembers which player a (kind, key) pair was recorded for. No method here changes or removes a
// marker, so the first holder stays.
class PaidOnce : public PaidOnceRecords {
 public:
  PaidOnce(ReadFn read, WriteFn write) : read_(std::move(read)), write_(std::move(write)) {}
  std::optional<std::string> Holder(std::string_view kind, std::string_view key) override;
  // True only when this call created the marker; false means the pair was already recorded.
  bool Record(std::string_view kind, std::string_view key, std::string_view player, std::int64_t time_ms) override;

 private:
  ReadFn read_;
  WriteFn write_;
};

}  // namespace khela::pg
