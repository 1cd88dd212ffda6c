#pragma once
// Accounts, kept sessions, password-reset links and phone codes as the store keeps
// them, inside one transaction (DbTxn::accounts). Only hashes of tokens and codes
// are stored; the rules (limits, expiry, what a wrong code costs) are the sign-in
// service's.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/base/session.h"

namespace khela {

struct AccountRow {
  std::string player_id;
  std::string email;
  std::string pw_hash;
  std::string display_name;
};

struct SessionRow {
  std::string player_id;
  AccountKind kind = AccountKind::Email;
  std::string phone;
  std::string email;  // the account's, "" for a phone session
  std::int64_t last_used_ms = 0;
};

struct ResetRow {
  std::string player_id;
  std::int64_t expires_ms = 0;
  bool used = false;
};

struct PhoneCodeRow {
  std::string phone;
  std::string code_hash;
  std::int64_t expires_ms = 0;
  int attempts_left = 0;
};

class AccountRecords {
 public:
  virtual ~AccountRecords() = default;

  virtual bool EmailTaken(std::string_view email) = 0;
  virtual bool PlayerIdTaken(std::string_view player_id) = 0;
  virtual void AddAccount(const AccountRow& account, std::int64_t created_ms) = 0;
  virtual std::optional<AccountRow> AccountByEmail(std::string_view email) = 0;
  // nullopt when no email account has that id.
  virtual std::optional<std::string> DisplayName(std::string_view player_id) = 0;
  virtual std::optional<std::string> Email(std::string_view player_id) = 0;
  virtual void SetDisplayName(std::string_view player_id, std::string_view name) = 0;
  virtual void SetPasswordHash(std::string_view player_id, std::string_view pw_hash) = 0;

  // A new session, used last at `now_ms`.
  virtual void AddSession(std::string_view token_hash, const Session& session, std::int64_t now_ms) = 0;
  virtual std::optional<SessionRow> SessionByToken(std::string_view token_hash) = 0;
  virtual void TouchSession(std::string_view token_hash, std::int64_t now_ms) = 0;
  virtual void EndSession(std::string_view token_hash) = 0;
  virtual void EndSessionsOf(std::string_view player_id) = 0;

  virtual void AddReset(std::string_view token_hash, std::string_view player_id, std::int64_t expires_ms) = 0;
  virtual std::optional<ResetRow> ResetByToken(std::string_view token_hash) = 0;
  virtual void MarkResetUsed(std::string_view token_hash) = 0;

  // Removes every code expired at `now_ms`.
  virtual void DropExpiredPhoneCodes(std::int64_t now_ms) = 0;
  virtual void AddPhoneCode(std::string_view verification_id, const PhoneCodeRow& code) = 0;
  virtual std::optional<PhoneCodeRow> PhoneCode(std::string_view verification_id) = 0;
  virtual void DropPhoneCode(std::string_view verification_id) = 0;
  virtual void SpendPhoneAttempt(std::string_view verification_id) = 0;
};

}  // namespace khela
