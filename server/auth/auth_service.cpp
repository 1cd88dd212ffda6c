/*
 * Keeps accounts, sessions, password resets and phone verifications in database tables, where
 * tokens, passwords and codes are held as hashes. Password work comes in two parts: SignUp, SignIn
 * and ResetPassword check their input and limits at once, then return a HashStep whose hash part
 * does the slow hashing without the database and whose finish part reads that result and writes
 * the rows, so hash must run before finish. Sign-up, sign-in and phone verification all end in
 * NewSession, which makes the token that SessionForToken later looks up. Refusals are thrown as
 * OpError, and the limits are tested before the costly or paid step they guard.
 */
#include "server/auth/auth_service.h"

#include <algorithm>
#include <cctype>

#include "server/auth/auth_codes.h"
#include "server/core/op.h"
#include "server/db/database.h"
#include "server/db/path.h"
#include "server/db/sql.h"
#include "server/outbox/outbox.h"

namespace khela {

namespace {

// These values are stored in sessions.kind, so changing one would misread the rows already
// written. SessionForToken takes anything other than 2 as an email session.
constexpr int kKindEmail = 1;
constexpr int kKindPhone = 2;

// Shared by SignUp and ResetPassword, the two places that set a password. Sizes are counted in
// bytes, so a letter outside ASCII counts as more than one in UTF-8.
void CheckPasswordForm(std::string_view password) {
  if (password.empty()) throw OpError(auth_code::kMissingPassword, "password missing");
  if (password.size() < AuthService::kMinPasswordLength)
    throw OpError(auth_code::kWeakPassword, "password too weak: use at least 6 characters");
  if (password.size() > 1024) throw OpError(op_code::kTooLarge, "password longer than 1024 bytes");
}

}  // namespace

// The token is the plain secret, which the database does not hold, so it is added just when the
// caller asks for it. A phone account has an empty email and display name here.
nlohmann::json Account::ToJson(bool with_token) const {
  nlohmann::json j = {
      {"playerId", session.player_id},
      {"email", session.email},
      {"displayName", display_name},
      {"phone", session.phone},
      {"kind", session.kind == AccountKind::Phone ? "phone" : "email"},
  };
  if (with_token) j["token"] = token;
  return j;
}

// The CREATE statements do nothing for tables that exist, so the constructor can run on a new
// database or on a kept one.
AuthService::AuthService(Database& db, Outbox& outbox, SecureRandom& random, std::function<std::int64_t()> now_ms,
                         std::string public_url, bool minimum_password_cost)
    : db_(db), outbox_(outbox), random_(random), now_(std::move(now_ms)), public_url_(std::move(public_url)),
      minimum_cost_(minimum_password_cost) {
  // Comes first so that both limiters exist before SignUp or PhoneStart dereferences them.
  SetSignUpLimits(SignUpLimits{});
  db_.Transact([this](DbTxn& txn) {
    ExecSql(txn.handle(),
            "CREATE TABLE IF NOT EXISTS accounts(player_id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE,"
            " pw_hash TEXT NOT NULL, display_name TEXT NOT NULL DEFAULT '', created_ms INTEGER NOT NULL);"
            "CREATE TABLE IF NOT EXISTS sessions(token_hash TEXT PRIMARY KEY, player_id TEXT NOT NULL,"
            " kind INTEGER NOT NULL, phone TEXT NOT NULL DEFAULT '', created_ms INTEGER NOT NULL);"
            "CREATE TABLE IF NOT EXISTS resets(token_hash TEXT PRIMARY KEY, player_id TEXT NOT NULL,"
            " expires_ms INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0);"
            "CREATE TABLE IF NOT EXISTS phone_codes(vid TEXT PRIMARY KEY, phone TEXT NOT NULL,"
            " code_hash TEXT NOT NULL, expires_ms INTEGER NOT NULL, attempts_left INTEGER NOT NULL);");
    // Sessions end after a time unused; rows from before this column count from now.
    bool has_last_used = false;
    {
      // The inner block ends this query before the table is altered.
      Query cols(txn.handle(), "SELECT 1 FROM pragma_table_info('sessions') WHERE name = 'last_used_ms'");
      has_last_used = cols.Step();
    }
    if (!has_last_used) {
      // A fresh database comes through here too, as the CREATE above leaves the column out. SQLite
      // wants a default for an added NOT NULL column, but a row left at 0 would look unused since
      // 1970 and be deleted at its next look-up, hence the update that follows.
      ExecSql(txn.handle(), "ALTER TABLE sessions ADD COLUMN last_used_ms INTEGER NOT NULL DEFAULT 0");
      Query q(txn.handle(), "UPDATE sessions SET last_used_ms = ?1");
      q.Bind(1, now_());
      q.Run();
    }
  });
}

// The idle time is compared at look-up and not stored with the session, so a new value also
// applies to sessions that already exist.
void AuthService::SetSessionIdleMs(std::int64_t ms) { session_idle_ms_ = ms; }

// Puts new limiters in place of the old ones, so the counts of the running hour start again from
// zero. The old objects are destroyed, so no other thread may be inside SignUp or PhoneStart
// during the call.
void AuthService::SetSignUpLimits(const SignUpLimits& l) {
  email_sign_ups_ = std::make_unique<AddressLimit>(l.email_per_address, l.email_server_wide, kHourMs);
  phone_sends_ = std::make_unique<AddressLimit>(l.codes_per_address, l.codes_server_wide, kHourMs);
}

namespace {

// Refuses (13) unless the limit takes one more for `address`.
void TakeOrRefuse(AddressLimit& limit, const std::string& address, std::int64_t now, const char* what) {
  // Take tests and counts in one step: on Taken the slot is already used, and nothing here gives
  // it back if the caller fails later.
  switch (limit.Take(address, now)) {
    case AddressLimit::Verdict::Taken: return;
    case AddressLimit::Verdict::AddressFull:
      throw OpError(auth_code::kTooManyAttempts,
                    std::string("too many ") + what + " from this network address: try again in an hour");
    case AddressLimit::Verdict::ServerFull:
      throw OpError(auth_code::kTooManyAttempts,
                    std::string("too many ") + what + " on this server right now: try again later");
  }
}

}  // namespace

std::string AuthService::NormaliseEmail(std::string_view email) {
  std::string out(email);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

void AuthService::CheckEmailForm(std::string_view email) {
  auto bad = [] { throw OpError(auth_code::kInvalidEmail, "malformed email address"); };
  if (email.size() > 254) bad();
  auto at = email.find('@');
  if (at == std::string_view::npos || at == 0 || email.find('@', at + 1) != std::string_view::npos) bad();
  // bad() throws, so at is a real position by now.
  std::string_view domain = email.substr(at + 1);
  auto dot = domain.find('.');
  if (domain.empty() || dot == std::string_view::npos || dot == 0 || domain.back() == '.') bad();
  // Refuses spaces, control bytes and characters with a meaning in paths, quoting or markup. Read
  // as unsigned, bytes from 0x80 up pass; as signed chars they would be negative and fail the
  // first test.
  for (unsigned char c : email)
    if (c <= 0x20 || c == 0x7F || c == '/' || c == '"' || c == '\\' || c == '<' || c == '>') bad();
}

// The caller fills in player, kind and phone; this adds the token and its row. The plain token
// leaves in the returned Account while the row keeps its hash, so a lost token cannot be read back
// from the database.
Account AuthService::NewSession(Session s, std::string display_name) {
  Account a;
  a.token = random_.Hex(32);
  s.token_hash = HashSecret(a.token);
  std::int64_t now = now_();
  db_.Transact([&](DbTxn& txn) {
    // ?5 is bound once and used twice, so a new session counts as last used when it was created.
    Query q(txn.handle(),
            "INSERT INTO sessions(token_hash, player_id, kind, phone, created_ms, last_used_ms)"
            " VALUES(?1, ?2, ?3, ?4, ?5, ?5)");
    q.Bind(1, s.token_hash).Bind(2, s.player_id);
    q.Bind(3, static_cast<std::int64_t>(s.kind == AccountKind::Phone ? kKindPhone : kKindEmail));
    q.Bind(4, s.phone).Bind(5, now);
    q.Run();
  });
  a.session = std::move(s);
  a.display_name = std::move(display_name);
  return a;
}

// The checks run from cheap to costly, and the address limit comes last, so malformed input or a
// taken email uses up no sign-up.
HashStep<Account> AuthService::SignUp(std::string_view email_in, std::string_view password,
                                     const std::string& address) {
  if (email_in.empty()) throw OpError(auth_code::kMissingEmail, "email missing");
  if (password.empty()) throw OpError(auth_code::kMissingPassword, "password missing");
  CheckEmailForm(email_in);
  CheckPasswordForm(password);
  std::string email = NormaliseEmail(email_in);
  // The cheap refusal before the costly hash (checked again below: sign-ups race).
  if (EmailTaken(email)) throw OpError(auth_code::kEmailInUse, "email address already used by an account");
  // A sign-up is reserved before its hash, so sign-ups sent at once cannot pass the limits.
  TakeOrRefuse(*email_sign_ups_, address, now_(), "sign-ups");
  // Carries the result from hash to finish; both lambdas hold a reference to it, so it lives as
  // long as either of them.
  auto hash = std::make_shared<std::string>();
  HashStep<Account> step;
  // The password is copied because the caller's view may be gone when this runs. Nothing of the
  // service is captured, so the hashing needs no access to its state.
  step.hash = [hash, password = std::string(password), min = minimum_cost_] { *hash = HashPassword(password, min); };
  // Captures this, so the service must outlive the returned step.
  step.finish = [this, hash, email] {
    Session s;
    s.kind = AccountKind::Email;
    s.email = email;
    db_.Transact([&](DbTxn& txn) {
      // Looks and inserts in one transaction, so of two sign-ups racing for an email the later one
      // gets kEmailInUse here rather than a failed UNIQUE constraint.
      Query exists(txn.handle(), "SELECT 1 FROM accounts WHERE email = ?1");
      exists.Bind(1, email);
      if (exists.Step()) throw OpError(auth_code::kEmailInUse, "email address already used by an account");
      // Draws again if the id is already in accounts; with 28 random characters the first draw
      // practically always does.
      while (true) {
        s.player_id = random_.Alnum(28);
        Query taken(txn.handle(), "SELECT 1 FROM accounts WHERE player_id = ?1");
        taken.Bind(1, s.player_id);
        if (!taken.Step()) break;
      }
      Query ins(txn.handle(),
                "INSERT INTO accounts(player_id, email, pw_hash, display_name, created_ms) VALUES(?1, ?2, ?3, '', ?4)");
      ins.Bind(1, s.player_id).Bind(2, email).Bind(3, *hash).Bind(4, now_());
      ins.Run();
    });
    return NewSession(std::move(s), "");
  };
  return step;
}

// The password's length is not checked against the sign-up rules here; a short one just fails to
// match.
HashStep<Account> AuthService::SignIn(std::string_view email_in, std::string_view password) {
  if (email_in.empty()) throw OpError(auth_code::kMissingEmail, "email missing");
  if (password.empty()) throw OpError(auth_code::kMissingPassword, "password missing");
  CheckEmailForm(email_in);
  std::string email = NormaliseEmail(email_in);
  std::int64_t now = now_();
  // This first test counts nothing; it spares the database look-up when the limit is already full.
  if (!failed_sign_ins_.Allowed(email, now))
    throw OpError(auth_code::kTooManyAttempts, "too many failed sign-ins: try again later");
  std::string player, hash, name;
  bool found = false;
  db_.Transact([&](DbTxn& txn) {
    Query q(txn.handle(), "SELECT player_id, pw_hash, display_name FROM accounts WHERE email = ?1");
    q.Bind(1, email);
    if (q.Step()) {
      found = true;
      player = q.Text(0);
      hash = q.Text(1);
      name = q.Text(2);
    }
  });
  if (!found) throw OpError(auth_code::kUserNotFound, "no account for this email");
  // The attempt is reserved before the hash is checked, so attempts sent at once
  // cannot all pass the limit: a wrong password leaves it counted.
  if (!failed_sign_ins_.TryRecord(email, now))
    throw OpError(auth_code::kTooManyAttempts, "too many failed sign-ins: try again later");
  // Starts as false, so the password counts as wrong unless the hash part has run and matched.
  auto right = std::make_shared<bool>(false);
  HashStep<Account> step;
  step.hash = [right, password = std::string(password), hash] { *right = VerifyPassword(password, hash); };
  step.finish = [this, right, email, player, name] {
    if (!*right) throw OpError(auth_code::kWrongPassword, "wrong password");
    // Drops the failures kept for this email, including the attempt reserved above. Without it,
    // successful sign-ins would use up the limit as well.
    failed_sign_ins_.Clear(email);
    Session s;
    s.player_id = player;
    s.kind = AccountKind::Email;
    s.email = email;
    return NewSession(std::move(s), name);
  };
  return step;
}

// Returns nullopt for an empty, overlong, unknown or idle token and leaves the choice of error to
// the caller. A successful look-up also counts as a use of the session.
std::optional<Session> AuthService::SessionForToken(std::string_view token) {
  if (token.empty() || token.size() > 256) return std::nullopt;
  std::string th = HashSecret(token);
  std::optional<Session> out;
  std::int64_t now = now_();
  db_.Transact([&](DbTxn& txn) {
    Session s;
    std::int64_t last_used = 0;
    {
      // A phone player has no accounts row: the LEFT JOIN keeps such a session in the result and
      // COALESCE turns its missing email into "".
      Query q(txn.handle(),
              "SELECT s.player_id, s.kind, s.phone, COALESCE(a.email, ''), s.last_used_ms FROM sessions s "
              "LEFT JOIN accounts a ON a.player_id = s.player_id WHERE s.token_hash = ?1");
      q.Bind(1, th);
      if (!q.Step()) return;
      s.player_id = q.Text(0);
      s.kind = q.Int(1) == kKindPhone ? AccountKind::Phone : AccountKind::Email;
      s.phone = q.Text(2);
      s.email = q.Text(3);
      last_used = q.Int(4);
    }
    // An idle session is deleted when its token is next presented; exactly session_idle_ms_
    // already counts as too long.
    if (now - last_used >= session_idle_ms_) {
      Query del(txn.handle(), "DELETE FROM sessions WHERE token_hash = ?1");
      del.Bind(1, th);
      del.Run();
      return;
    }
    // Counted as a use; written at most once a minute per session.
    if (now - last_used >= 60 * 1000) {
      // The stored time can lag the real last use by just under a minute. A use 59 s after the
      // stored time is not written, so the idle time still runs from the older value.
      Query touch(txn.handle(), "UPDATE sessions SET last_used_ms = ?1 WHERE token_hash = ?2");
      touch.Bind(1, now).Bind(2, th);
      touch.Run();
    }
    // SignOut finds the row by this hash, so a Session without it cannot be signed out.
    s.token_hash = th;
    out = std::move(s);
  });
  return out;
}

// Hands back the same token and makes no new session, so the client can keep what it has stored.
Account AuthService::Resume(std::string_view token) {
  auto s = SessionForToken(token);
  if (!s) throw OpError(op_code::kNotSignedIn, "unknown or signed-out session");
  Account a;
  a.token = std::string(token);
  a.display_name = DisplayName(s->player_id);
  // Moved last, because the display name look-up above still reads the player id from s.
  a.session = std::move(*s);
  return a;
}

// Ends this one session; the player's others stay. Signing out twice is harmless, as the second
// DELETE matches no row.
void AuthService::SignOut(const Session& session) {
  if (session.token_hash.empty()) return;
  db_.Transact([&](DbTxn& txn) {
    Query q(txn.handle(), "DELETE FROM sessions WHERE token_hash = ?1");
    q.Bind(1, session.token_hash);
    q.Run();
  });
}

void AuthService::SetDisplayName(const Session& session, std::string_view name) {
  if (name.empty()) throw OpError(op_code::kBadRequest, "display name missing");
  if (name.size() > kMaxDisplayName) throw OpError(op_code::kTooLarge, "display name longer than 128 bytes");
  // A phone player has no accounts row, so the UPDATE would match nothing and the name would be
  // lost without an error.
  if (session.kind != AccountKind::Email)
    throw OpError(op_code::kBadRequest, "only an email account has a display name");
  db_.Transact([&](DbTxn& txn) {
    Query q(txn.handle(), "UPDATE accounts SET display_name = ?1 WHERE player_id = ?2");
    q.Bind(1, name).Bind(2, session.player_id);
    q.Run();
  });
}

// Gives "" for a player without an accounts row, which is the case for phone players.
std::string AuthService::DisplayName(std::string_view player_id) {
  std::string name;
  db_.Transact([&](DbTxn& txn) {
    Query q(txn.handle(), "SELECT display_name FROM accounts WHERE player_id = ?1");
    q.Bind(1, player_id);
    if (q.Step()) name = q.Text(0);
  });
  return name;
}

void AuthService::SendPasswordReset(std::string_view email_in) {
  if (email_in.empty()) throw OpError(auth_code::kMissingEmail, "email missing");
  CheckEmailForm(email_in);
  std::string email = NormaliseEmail(email_in);
  std::int64_t now = now_();
  // Tested here but recorded further down, once the account is found, so a request for an unknown
  // email does not count.
  if (!reset_mails_.Allowed(email, now))
    throw OpError(auth_code::kTooManyAttempts, "too many reset mails: try again later");
  std::string token = random_.Hex(32);
  bool found = false;
  db_.Transact([&](DbTxn& txn) {
    Query q(txn.handle(), "SELECT player_id FROM accounts WHERE email = ?1");
    q.Bind(1, email);
    // Leaves found false; the error is thrown after the transaction.
    if (!q.Step()) return;
    found = true;
    Query ins(txn.handle(), "INSERT INTO resets(token_hash, player_id, expires_ms) VALUES(?1, ?2, ?3)");
    ins.Bind(1, HashSecret(token)).Bind(2, q.Text(0)).Bind(3, now + kResetLifeMs);
    ins.Run();
  });
  if (!found) throw OpError(auth_code::kUserNotFound, "no account for this email");
  reset_mails_.Record(email, now);
  // Sent after the transaction, so the link's row exists before the mail goes out. The mail
  // carries the plain token, the row its hash.
  outbox_.Mail(email, "Reset your Khela password",
               "Open this link to set a new password for your Khela account:\n" + public_url_ +
                   "/auth/reset?token=" + token + "\n\nThe link works once and expires in one hour.\n");
}

// Looks without using the link up, so it can be asked repeatedly before ResetPassword.
bool AuthService::ResetTokenValid(std::string_view token) {
  if (token.empty() || token.size() > 256) return false;
  bool ok = false;
  std::int64_t now = now_();
  db_.Transact([&](DbTxn& txn) {
    Query q(txn.handle(), "SELECT expires_ms, used FROM resets WHERE token_hash = ?1");
    q.Bind(1, HashSecret(token));
    // Step must come first, as the columns can be read only when there is a row. A link expiring
    // exactly now is already invalid, the same boundary ResetPassword uses.
    ok = q.Step() && q.Int(1) == 0 && q.Int(0) > now;
  });
  return ok;
}

// The finish part returns the player id whose password was changed.
HashStep<std::string> AuthService::ResetPassword(std::string_view token_in, std::string_view new_password) {
  CheckPasswordForm(new_password);
  // The cheap refusal before the costly hash (checked again when it is used).
  if (!ResetTokenValid(token_in)) throw OpError(auth_code::kResetLinkInvalid, "reset link invalid, used or expired");
  auto hash = std::make_shared<std::string>();
  HashStep<std::string> step;
  step.hash = [hash, password = std::string(new_password), min = minimum_cost_] {
    *hash = HashPassword(password, min);
  };
  // The token is hashed while the lambda is built, because token_in is a view that may not last
  // until finish runs.
  step.finish = [this, hash, th = HashSecret(token_in)] {
    std::int64_t now = now_();
    std::string player;
    db_.Transact([&](DbTxn& txn) {
      Query q(txn.handle(), "SELECT player_id, expires_ms, used FROM resets WHERE token_hash = ?1");
      q.Bind(1, th);
      // Checked in the same transaction that sets used, so two resets started with one link cannot
      // both change the password.
      if (!q.Step() || q.Int(2) != 0 || q.Int(1) <= now)
        throw OpError(auth_code::kResetLinkInvalid, "reset link invalid, used or expired");
      player = q.Text(0);
      Query used(txn.handle(), "UPDATE resets SET used = 1 WHERE token_hash = ?1");
      used.Bind(1, th);
      used.Run();
      Query upd(txn.handle(), "UPDATE accounts SET pw_hash = ?1 WHERE player_id = ?2");
      upd.Bind(1, *hash).Bind(2, player);
      upd.Run();
      // A new password ends every kept sign-in of the account.
      Query end(txn.handle(), "DELETE FROM sessions WHERE player_id = ?1");
      end.Bind(1, player);
      end.Run();
    });
    // Failed sign-ins are counted by email while the reset row knows the player, hence the
    // look-up. Clearing them lets an owner who was locked out by wrong tries sign in with the new
    // password at once.
    failed_sign_ins_.Clear(AccountEmail(player));
    return player;
  };
  return step;
}

// Compares the exact text, so it expects an address from NormaliseEmail.
bool AuthService::EmailTaken(const std::string& email) {
  bool taken = false;
  db_.Transact([&](DbTxn& txn) {
    Query q(txn.handle(), "SELECT 1 FROM accounts WHERE email = ?1");
    q.Bind(1, email);
    taken = q.Step();
  });
  return taken;
}

std::string AuthService::AccountEmail(const std::string& player) {
  std::string email;
  db_.Transact([&](DbTxn& txn) {
    Query q(txn.handle(), "SELECT email FROM accounts WHERE player_id = ?1");
    q.Bind(1, player);
    if (q.Step()) email = q.Text(0);
  });
  return email;
}

// Takes digits, spaces and + - ( ), with 6 to 15 digits in at most 32 bytes. "+1 (555) 010-0199"
// has 11 digits: key keeps it as typed, while number becomes "15550100199". Returns the vid to the
// caller; the code goes out by text message alone.
std::string AuthService::PhoneStart(std::string_view phone, const std::string& address) {
  int digits = 0;
  bool ok = !phone.empty() && phone.size() <= 32;
  for (unsigned char c : phone) {
    if (std::isdigit(c)) ++digits;
    else if (c != ' ' && c != '+' && c != '-' && c != '(' && c != ')') ok = false;
  }
  if (!ok || digits < 6 || digits > 15) throw OpError(auth_code::kInvalidPhone, "phone number missing or malformed");
  std::string key(phone);
  // The number is the player id as typed, but the limit counts messages to one
  // number however it was typed.
  std::string number;
  for (unsigned char c : phone)
    if (std::isdigit(c)) number += static_cast<char>(c);
  std::int64_t now = now_();
  // The number's limit is tested first and recorded after the address limit has accepted. So a
  // number that is full takes no slot from the address, and a refused address does not count
  // against the number.
  if (!phone_codes_.Allowed(number, now))
    throw OpError(auth_code::kTooManyAttempts, "too many codes for this number: try again later");
  TakeOrRefuse(*phone_sends_, address, now, "phone codes");
  phone_codes_.Record(number, now);
  std::string vid = random_.Hex(16);
  std::string code = random_.Digits(6);
  db_.Transact([&](DbTxn& txn) {
    // Clears out expired verifications, including those nobody finished; a finished one is deleted
    // by PhoneVerify.
    Query del(txn.handle(), "DELETE FROM phone_codes WHERE expires_ms <= ?1");
    del.Bind(1, now);
    del.Run();
    Query ins(txn.handle(),
              "INSERT INTO phone_codes(vid, phone, code_hash, expires_ms, attempts_left) VALUES(?1, ?2, ?3, ?4, ?5)");
    // The vid is hashed along with the code, so equal codes in two verifications give different
    // hashes and a code fits just its own vid. PhoneVerify must build the same "vid:code" text.
    ins.Bind(1, vid).Bind(2, key).Bind(3, HashSecret(vid + ":" + code)).Bind(4, now + kPhoneCodeLifeMs);
    ins.Bind(5, static_cast<std::int64_t>(kPhoneAttempts));
    ins.Run();
  });
  outbox_.Sms(key, "Your Khela code is " + code + ". It expires in 10 minutes.\n");
  return vid;
}

// No accounts row is made for a phone player: the verified number itself is the player id, so a
// later verification with the same text leads to the same player.
Account AuthService::PhoneVerify(std::string_view vid, std::string_view code) {
  if (vid.empty() || vid.size() > 64) throw OpError(auth_code::kVerificationGone, "verification unknown or expired");
  std::int64_t now = now_();
  std::string phone;
  bool wrong = false;
  bool last_try = false;
  db_.Transact([&](DbTxn& txn) {
    Query q(txn.handle(), "SELECT phone, code_hash, expires_ms, attempts_left FROM phone_codes WHERE vid = ?1");
    q.Bind(1, vid);
    if (!q.Step() || q.Int(2) <= now)
      throw OpError(auth_code::kVerificationGone, "verification expired or unknown: ask for a new code");
    if (q.Int(3) <= 0) throw OpError(auth_code::kCodeUsedUp, "verification's tries used up: ask for a new code");
    std::string given = HashSecret(std::string(vid) + ":" + std::string(code));
    // The comparison takes the same time wherever the hashes differ, so timing tells nothing about
    // the stored one.
    if (code.size() == 6 && ConstantTimeEquals(given, q.Text(1))) {
      phone = q.Text(0);
      // Deleting the row makes the code work once.
      Query del(txn.handle(), "DELETE FROM phone_codes WHERE vid = ?1");
      del.Bind(1, vid);
      del.Run();
      return;
    }
    wrong = true;
    // q still holds the count from before this try. With 2 left, a wrong code leaves 1 and reports
    // kWrongCode; with 1 left it leaves 0 and reports kCodeUsedUp.
    last_try = q.Int(3) <= 1;
    Query dec(txn.handle(), "UPDATE phone_codes SET attempts_left = attempts_left - 1 WHERE vid = ?1");
    dec.Bind(1, vid);
    dec.Run();
  });
  // Thrown after the transaction has ended, so that the lowered count is kept; an error raised
  // inside could undo it and make the tries endless.
  if (wrong && last_try) throw OpError(auth_code::kCodeUsedUp, "wrong code, and the verification's tries are used up");
  if (wrong) throw OpError(auth_code::kWrongCode, "wrong code");
  // The phone text is about to become the player id, so it has to pass as a database key before a
  // session is made for it.
  DbPath::CheckKey(phone);
  Session s;
  s.player_id = phone;
  s.phone = phone;
  s.kind = AccountKind::Phone;
  return NewSession(std::move(s), "");
}

}  // namespace khela
