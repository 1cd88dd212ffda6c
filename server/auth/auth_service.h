#pragma once
// Accounts and sessions: email accounts with Argon2id password hashes, phone
// sign-in by one-time code, kept sessions by random token, password-reset links.
// Failures throw OpError with the sign-in codes of auth_codes.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "server/auth/address_limit.h"
#include "server/auth/crypto.h"
#include "server/auth/rate_limiter.h"
#include "server/base/session.h"

namespace khela {

class Database;
class Outbox;

struct Account {
  std::string token;  // only when a session was just made
  Session session;    // player id, kind, email, phone, token hash
  std::string display_name;
  nlohmann::json ToJson(bool with_token) const;
};

// A request whose costly step, a password hash, is still to run. `hash` touches
// nothing but its own inputs (the caller runs it on the hash pool); `finish` then
// does the database work, throwing OpError for a refusal. The cheap checks ran
// when it was made.
template <class T>
struct HashStep {
  std::function<void()> hash;
  std::function<T()> finish;
  T RunHere() {
    hash();
    return finish();
  }
};

class AuthService {
 public:
  static constexpr int kMaxFailedSignIns = 5;
  static constexpr std::int64_t kSignInWindowMs = 15 * 60 * 1000;
  static constexpr int kMaxResetMails = 5;
  static constexpr int kMaxPhoneCodes = 5;
  static constexpr std::int64_t kHourMs = 60 * 60 * 1000;
  static constexpr std::int64_t kResetLifeMs = 60 * 60 * 1000;
  static constexpr int kPhoneAttempts = 5;
  static constexpr std::int64_t kPhoneCodeLifeMs = 10 * 60 * 1000;
  static constexpr std::size_t kMinPasswordLength = 6;
  static constexpr std::size_t kMaxDisplayName = 128;

  AuthService(Database& db, Outbox& outbox, SecureRandom& random, std::function<std::int64_t()> now_ms,
              std::string public_url, bool minimum_password_cost);

  // `address`: the client's (Session::address), counted by the sign-up limits.
  HashStep<Account> SignUp(std::string_view email, std::string_view password, const std::string& address);
  HashStep<Account> SignIn(std::string_view email, std::string_view password);
  // A kept session: throws OpError(401) for an unknown or signed-out token.
  Account Resume(std::string_view token);
  std::optional<Session> SessionForToken(std::string_view token);
  void SignOut(const Session& session);
  void SetDisplayName(const Session& session, std::string_view name);
  std::string DisplayName(std::string_view player_id);

  void SendPasswordReset(std::string_view email);
  bool ResetTokenValid(std::string_view token);
  // Sets the new password and ends every session of the account; returns its player id.
  HashStep<std::string> ResetPassword(std::string_view token, std::string_view new_password);
  // A session unused (no sign-in, resume or HTTP request) this long ends.
  void SetSessionIdleMs(std::int64_t ms);
  void SetSignUpLimits(const SignUpLimits& limits);
  const AddressLimit& email_sign_ups() const { return *email_sign_ups_; }
  const AddressLimit& phone_codes_sent() const { return *phone_sends_; }

  // Returns the verification id; `address` as for SignUp.
  std::string PhoneStart(std::string_view phone, const std::string& address);
  Account PhoneVerify(std::string_view verification_id, std::string_view code);

 private:
  Account NewSession(Session s, std::string display_name);
  static std::string NormaliseEmail(std::string_view email);
  static void CheckEmailForm(std::string_view email);
  bool EmailTaken(const std::string& email);
  std::string AccountEmail(const std::string& player);

  Database& db_;
  Outbox& outbox_;
  SecureRandom& random_;
  std::function<std::int64_t()> now_;
  std::string public_url_;
  bool minimum_cost_;
  std::int64_t session_idle_ms_ = 30LL * 24 * 60 * 60 * 1000;
  RateLimiter failed_sign_ins_{kMaxFailedSignIns, kSignInWindowMs};
  RateLimiter reset_mails_{kMaxResetMails, kHourMs};
  RateLimiter phone_codes_{kMaxPhoneCodes, kHourMs};
  // Set before serving (SetSignUpLimits), never replaced while requests run.
  std::unique_ptr<AddressLimit> email_sign_ups_;
  std::unique_ptr<AddressLimit> phone_sends_;
};

}  // namespace khela
