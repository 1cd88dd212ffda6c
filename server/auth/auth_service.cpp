/*
 * Signs people in by email password or by phone code, keeps their sessions and resets passwords,
 * all through transactions on the account records. Sign-up, sign-in and password reset run their
 * cheap checks and limits at once and return a step: its hash part fills a shared result that its
 * finish part reads, so hash must run first. Sign-up, sign-in and phone verification end in
 * NewSession, which makes the token that SessionForToken later turns back into a Session. Session
 * tokens, reset tokens and phone codes are stored as hashes; the plain values leave in the Account
 * or through the outbox.
 */
#include "server/auth/auth_service.h"

#include <algorithm>
#include <cctype>

#include "platform/services/wire/accounts.h"
#include "server/auth/auth_codes.h"
#include "server/base/op_error.h"
#include "server/db/database.h"
#include "server/db/path.h"
#include "server/outbox/outbox.h"

namespace khela {

namespace {

// Lengths are counted in bytes: 6 and 1024 pass, 5 and 1025 are refused. SignUp and ResetPassword
// call this before they build a hash step, so an oversized password never reaches the costly hash.
void CheckPasswordForm(std::string_view password) {
  if (password.empty()) throw OpError(auth_code::kMissingPassword, "password missing");
  if (password.size() < AuthService::kMinPasswordLength)
    throw OpError(auth_code::kWeakPassword, "password too weak: use at least 6 characters");
  if (password.size() > 1024) throw OpError(op_code::kTooLarge, "password longer than 1024 bytes");
}

}  // namespace

// Without with_token the token key is absent, not empty. The other keys are present for both kinds
// of account.
nlohmann::json Account::ToJson(bool with_token) const {
  nlohmann::json j = {
      {wire::accounts::kPlayerId, session.player_id},
      {wire::accounts::kEmail, session.email},
      {wire::accounts::kDisplayName, display_name},
      {wire::accounts::kPhone, session.phone},
      {wire::accounts::kKind, session.kind == AccountKind::Phone ? "phone" : "email"},
  };
  if (with_token) j[wire::accounts::kToken] = token;
  return j;
}

AuthService::AuthService(Database& db, Outbox& outbox, SecureRandom& random, std::function<std::int64_t()> now_ms,
                         std::string public_url, bool minimum_password_cost)
    : db_(db), outbox_(outbox), random_(random), now_(std::move(now_ms)), public_url_(std::move(public_url)),
      minimum_cost_(minimum_password_cost) {
  // SignUp and PhoneStart dereference both limit pointers, so they must exist from construction
  // on; a later SetSignUpLimits replaces these defaults.
  SetSignUpLimits(SignUpLimits{});
}

void AuthService::SetSessionIdleMs(std::int64_t ms) { session_idle_ms_ = ms; }

// New objects start with empty counts, so attempts already taken in the current hour are
// forgotten. References obtained earlier from email_sign_ups() or phone_codes_sent() die with the
// old objects.
void AuthService::SetSignUpLimits(const SignUpLimits& l) {
  email_sign_ups_ = std::make_unique<AddressLimit>(l.email_per_address, l.email_server_wide, kHourMs);
  phone_sends_ = std::make_unique<AddressLimit>(l.codes_per_address, l.codes_server_wide, kHourMs);
}

namespace {

// Refuses (13) unless the limit takes one more for `address`.
void TakeOrRefuse(AddressLimit& limit, const std::string& address, std::int64_t now, const char* what) {
  // Take both asks and counts, so returning normally means the attempt is already booked, whatever
  // the caller does next. Both refusals carry the same code and differ only in the text.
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
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char above 0x7F can have.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// A shape check, not a full address grammar. bad() throws, so each test may rely on the ones
// before it.
void AuthService::CheckEmailForm(std::string_view email) {
  auto bad = [] { throw OpError(auth_code::kInvalidEmail, "malformed email address"); };
  if (email.size() > 254) bad();
  auto at = email.find('@');
  // Exactly one @ is accepted, and not as the first character, so substr(at + 1) below is always
  // in range.
  if (at == std::string_view::npos || at == 0 || email.find('@', at + 1) != std::string_view::npos) bad();
  std::string_view domain = email.substr(at + 1);
  auto dot = domain.find('.');
  if (domain.empty() || dot == std::string_view::npos || dot == 0 || domain.back() == '.') bad();
  // The unsigned loop variable matters: bytes of 0x80 and up compare above 0x20 and pass, while as
  // negative chars they would be refused as control characters.
  for (unsigned char c : email)
    if (c <= 0x20 || c == 0x7F || c == '/' || c == '"' || c == '\\' || c == '<' || c == '>') bad();
}

// The caller's Account gets the plain token and the record only its hash, so this is the one
// moment the token can be handed out. The session is moved into the Account after the transaction,
// because the body reads it by reference and may run again.
Account AuthService::NewSession(Session s, std::string display_name) {
  Account a;
  a.token = random_.Hex(32);
  s.token_hash = HashSecret(a.token);
  std::int64_t now = now_();
  db_.Transact([&](DbTxn& txn) { txn.accounts().AddSession(s.token_hash, s, now); });
  a.session = std::move(s);
  a.display_name = std::move(display_name);
  return a;
}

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
  // Both lambdas hold this string through a shared pointer, so the value written by hash is seen
  // by finish even when the std::function objects are copied or moved to another thread.
  auto hash = std::make_shared<std::string>();
  HashStep<Account> step;
  // The password is copied because the caller's view may be gone when the hash runs. Nothing of
  // the service is captured, which lets this part run on another thread without touching shared
  // state.
  step.hash = [hash, password = std::string(password), min = minimum_cost_] { *hash = HashPassword(password, min); };
  step.finish = [this, hash, email] {
    Session s;
    s.kind = AccountKind::Email;
    s.email = email;
    db_.Transact([&](DbTxn& txn) {
      AccountRecords& accounts = txn.accounts();
      // Two sign-ups for one email can both pass the early check while neither has an account yet.
      // This test sits in the same transaction as the insert, so the later one is refused here;
      // its place in the sign-up limit stays taken.
      if (accounts.EmailTaken(email)) throw OpError(auth_code::kEmailInUse, "email address already used by an account");
      // Draws ids until one is free, inside the transaction that adds the account, so a repeated
      // id never reaches AddAccount.
      do {
        s.player_id = random_.Alnum(28);
      } while (accounts.PlayerIdTaken(s.player_id));
      accounts.AddAccount(AccountRow{s.player_id, email, *hash, ""}, now_());
    });
    // The session is written in a second transaction. If that fails the account still exists, and
    // the person can get in through SignIn.
    return NewSession(std::move(s), "");
  };
  return step;
}

HashStep<Account> AuthService::SignIn(std::string_view email_in, std::string_view password) {
  if (email_in.empty()) throw OpError(auth_code::kMissingEmail, "email missing");
  if (password.empty()) throw OpError(auth_code::kMissingPassword, "password missing");
  CheckEmailForm(email_in);
  std::string email = NormaliseEmail(email_in);
  std::int64_t now = now_();
  // This look alone counts nothing, so an unknown email is refused below without using up an
  // attempt. The count is taken by TryRecord once the account is found.
  if (!failed_sign_ins_.Allowed(email, now))
    throw OpError(auth_code::kTooManyAttempts, "too many failed sign-ins: try again later");
  std::optional<AccountRow> account;
  db_.Transact([&](DbTxn& txn) { account = txn.accounts().AccountByEmail(email); });
  if (!account) throw OpError(auth_code::kUserNotFound, "no account for this email");
  std::string player = account->player_id, hash = account->pw_hash, name = account->display_name;
  // The attempt is reserved before the hash is checked, so attempts sent at once
  // cannot all pass the limit: a wrong password leaves it counted.
  if (!failed_sign_ins_.TryRecord(email, now))
    throw OpError(auth_code::kTooManyAttempts, "too many failed sign-ins: try again later");
  // Starts as false, so a finish called without its hash refuses the sign-in.
  auto right = std::make_shared<bool>(false);
  HashStep<Account> step;
  step.hash = [right, password = std::string(password), hash] { *right = VerifyPassword(password, hash); };
  step.finish = [this, right, email, player, name] {
    if (!*right) throw OpError(auth_code::kWrongPassword, "wrong password");
    // Success wipes the email's whole count, including the attempt reserved for this sign-in:
    // after four wrong passwords and a right one, five tries are available again.
    failed_sign_ins_.Clear(email);
    Session s;
    s.player_id = player;
    s.kind = AccountKind::Email;
    s.email = email;
    return NewSession(std::move(s), name);
  };
  return step;
}

std::optional<Session> AuthService::SessionForToken(std::string_view token) {
  // Bounds the input before it is hashed; an absent or oversized token is treated like an unknown
  // one.
  if (token.empty() || token.size() > 256) return std::nullopt;
  std::string th = HashSecret(token);
  std::optional<Session> out;
  std::int64_t now = now_();
  db_.Transact([&](DbTxn& txn) {
    out.reset();  // a store may run this again from the start
    AccountRecords& accounts = txn.accounts();
    auto row = accounts.SessionByToken(th);
    if (!row) return;
    // Idle sessions are ended lazily, when their token next turns up. Because uses are stored at
    // most once a minute, the limit runs from the stored time: with uses at 0 s and 40 s only the
    // first is kept, so the session ends 40 s sooner than its last use would suggest.
    if (now - row->last_used_ms >= session_idle_ms_) {
      accounts.EndSession(th);
      return;
    }
    // Counted as a use; written at most once a minute per session.
    if (now - row->last_used_ms >= 60 * 1000) accounts.TouchSession(th, now);
    Session s;
    s.player_id = row->player_id;
    s.kind = row->kind;
    s.phone = row->phone;
    s.email = row->email;
    // SignOut finds the record by this hash, since the Session does not carry the plain token.
    s.token_hash = th;
    out = std::move(s);
  });
  return out;
}

// Keeps the caller's token instead of issuing a new one, so other holders of the same session stay
// signed in. The name is read before the session is moved from, as it needs the player id.
Account AuthService::Resume(std::string_view token) {
  auto s = SessionForToken(token);
  if (!s) throw OpError(op_code::kNotSignedIn, "unknown or signed-out session");
  Account a;
  a.token = std::string(token);
  a.display_name = DisplayName(s->player_id);
  a.session = std::move(*s);
  return a;
}

void AuthService::SignOut(const Session& session) {
  // A session without a token hash has no record to end.
  if (session.token_hash.empty()) return;
  db_.Transact([&](DbTxn& txn) { txn.accounts().EndSession(session.token_hash); });
}

void AuthService::SetDisplayName(const Session& session, std::string_view name) {
  if (name.empty()) throw OpError(op_code::kBadRequest, "display name missing");
  if (name.size() > kMaxDisplayName) throw OpError(op_code::kTooLarge, "display name longer than 128 bytes");
  // PhoneVerify adds no account row, so a phone player has nowhere to keep a name.
  if (session.kind != AccountKind::Email)
    throw OpError(op_code::kBadRequest, "only an email account has a display name");
  db_.Transact([&](DbTxn& txn) { txn.accounts().SetDisplayName(session.player_id, name); });
}

// A player without a stored name gives an empty string, not an error.
std::string AuthService::DisplayName(std::string_view player_id) {
  std::string name;
  db_.Transact([&](DbTxn& txn) { name = txn.accounts().DisplayName(player_id).value_or(""); });
  return name;
}

void AuthService::SendPasswordReset(std::string_view email_in) {
  if (email_in.empty()) throw OpError(auth_code::kMissingEmail, "email missing");
  CheckEmailForm(email_in);
  std::string email = NormaliseEmail(email_in);
  std::int64_t now = now_();
  if (!reset_mails_.Allowed(email, now))
    throw OpError(auth_code::kTooManyAttempts, "too many reset mails: try again later");
  // Drawn outside the transaction, so a repeated body stores the hash of the same token that the
  // mail will carry.
  std::string token = random_.Hex(32);
  bool found = false;
  db_.Transact([&](DbTxn& txn) {
    found = false;  // a store may run this again from the start
    auto account = txn.accounts().AccountByEmail(email);
    if (!account) return;
    found = true;
    txn.accounts().AddReset(HashSecret(token), account->player_id, now + kResetLifeMs);
  });
  if (!found) throw OpError(auth_code::kUserNotFound, "no account for this email");
  // Recorded only once an account was found, so requests for unknown emails do not count.
  reset_mails_.Record(email, now);
  // Mailed after the transaction: a repeated body cannot send twice, and the link's record exists
  // before the link goes out.
  outbox_.Mail(email, "Reset your Khela password",
               "Open this link to set a new password for your Khela account:\n" + public_url_ +
                   "/auth/reset?token=" + token + "\n\nThe link works once and expires in one hour.\n");
}

// Only looks: the token is not used up, so a link can be checked before the new password is sent.
// A token expiring exactly now is already invalid.
bool AuthService::ResetTokenValid(std::string_view token) {
  if (token.empty() || token.size() > 256) return false;
  bool ok = false;
  std::int64_t now = now_();
  db_.Transact([&](DbTxn& txn) {
    auto reset = txn.accounts().ResetByToken(HashSecret(token));
    ok = reset && !reset->used && reset->expires_ms > now;
  });
  return ok;
}

HashStep<std::string> AuthService::ResetPassword(std::string_view token_in, std::string_view new_password) {
  CheckPasswordForm(new_password);
  // The cheap refusal before the costly hash (checked again when it is used).
  if (!ResetTokenValid(token_in)) throw OpError(auth_code::kResetLinkInvalid, "reset link invalid, used or expired");
  auto hash = std::make_shared<std::string>();
  HashStep<std::string> step;
  step.hash = [hash, password = std::string(new_password), min = minimum_cost_] {
    *hash = HashPassword(password, min);
  };
  // The token is hashed while its view is still valid; finish needs only the hash.
  step.finish = [this, hash, th = HashSecret(token_in)] {
    std::int64_t now = now_();
    std::string player;
    db_.Transact([&](DbTxn& txn) {
      AccountRecords& accounts = txn.accounts();
      auto reset = accounts.ResetByToken(th);
      // Two steps made from one link both pass the early check. The first to finish marks it used,
      // and the second is refused here before it can change the password.
      if (!reset || reset->used || reset->expires_ms <= now)
        throw OpError(auth_code::kResetLinkInvalid, "reset link invalid, used or expired");
      player = reset->player_id;
      accounts.MarkResetUsed(th);
      accounts.SetPasswordHash(player, *hash);
      // A new password ends every kept sign-in of the account.
      accounts.EndSessionsOf(player);
    });
    // Lets the owner sign in with the new password at once, even after failed attempts had filled
    // the limit. The stored email is in normalised form, the same key SignIn counts under.
    failed_sign_ins_.Clear(AccountEmail(player));
    return player;
  };
  return step;
}

bool AuthService::EmailTaken(const std::string& email) {
  bool taken = false;
  db_.Transact([&](DbTxn& txn) { taken = txn.accounts().EmailTaken(email); });
  return taken;
}

std::string AuthService::AccountEmail(const std::string& player) {
  std::string email;
  db_.Transact([&](DbTxn& txn) { email = txn.accounts().Email(player).value_or(""); });
  return email;
}

std::string AuthService::PhoneStart(std::string_view phone, const std::string& address) {
  int digits = 0;
  bool ok = !phone.empty() && phone.size() <= 32;
  for (unsigned char c : phone) {
    if (std::isdigit(c)) ++digits;
    else if (c != ' ' && c != '+' && c != '-' && c != '(' && c != ')') ok = false;
  }
  // Digits are counted apart from the spacing and punctuation: 6 to 15 are accepted, within at
  // most 32 bytes overall.
  if (!ok || digits < 6 || digits > 15) throw OpError(auth_code::kInvalidPhone, "phone number missing or malformed");
  std::string key(phone);
  // The number is the player id as typed, but the limit counts messages to one
  // number however it was typed.
  std::string number;
  // For example, "+1 (555) 010-2030" and "15550102030" both count as 15550102030.
  for (unsigned char c : phone)
    if (std::isdigit(c)) number += static_cast<char>(c);
  std::int64_t now = now_();
  // The order keeps refusals from costing anything elsewhere: a number at its limit takes no place
  // in the address and server counts, and a refusal by those leaves the number's count untouched,
  // as Record comes last.
  if (!phone_codes_.Allowed(number, now))
    throw OpError(auth_code::kTooManyAttempts, "too many codes for this number: try again later");
  TakeOrRefuse(*phone_sends_, address, now, "phone codes");
  phone_codes_.Record(number, now);
  std::string vid = random_.Hex(16);
  std::string code = random_.Digits(6);
  db_.Transact([&](DbTxn& txn) {
    // Codes that were never verified are cleared here, on the next request for any number.
    txn.accounts().DropExpiredPhoneCodes(now);
    // Hashing the id together with the code binds them: the same six digits under another
    // verification give a different hash. PhoneVerify must build the string in the same way.
    txn.accounts().AddPhoneCode(vid, PhoneCodeRow{key, HashSecret(vid + ":" + code), now + kPhoneCodeLifeMs,
                                                  kPhoneAttempts});
  });
  outbox_.Sms(key, "Your Khela code is " + code + ". It expires in 10 minutes.\n");
  return vid;
}

Account AuthService::PhoneVerify(std::string_view vid, std::string_view code) {
  if (vid.empty() || vid.size() > 64) throw OpError(auth_code::kVerificationGone, "verification unknown or expired");
  std::int64_t now = now_();
  std::string phone;
  bool wrong = false;
  bool last_try = false;
  // A wrong code is reported through flags and thrown after the transaction, so the body ends
  // normally and the spent attempt is committed with it.
  db_.Transact([&](DbTxn& txn) {
    // A store may run this again from the start: nothing of an earlier try stays.
    phone.clear();
    wrong = false;
    last_try = false;
    AccountRecords& accounts = txn.accounts();
    auto row = accounts.PhoneCode(vid);
    if (!row || row->expires_ms <= now)
      throw OpError(auth_code::kVerificationGone, "verification expired or unknown: ask for a new code");
    // Comes before the comparison, so even the right code is refused once the tries are gone.
    if (row->attempts_left <= 0)
      throw OpError(auth_code::kCodeUsedUp, "verification's tries used up: ask for a new code");
    std::string given = HashSecret(std::string(vid) + ":" + std::string(code));
    if (code.size() == 6 && ConstantTimeEquals(given, row->code_hash)) {
      phone = row->phone;
      // Dropping the record in the same transaction makes a code work only once.
      accounts.DropPhoneCode(vid);
      return;
    }
    wrong = true;
    // With five tries, a wrong code that finds 5, 4, 3 or 2 left reports kWrongCode; the one that
    // finds 1 left reports kCodeUsedUp, so the app can ask for a new code at once.
    last_try = row->attempts_left <= 1;
    accounts.SpendPhoneAttempt(vid);
  });
  if (wrong && last_try) throw OpError(auth_code::kCodeUsedUp, "wrong code, and the verification's tries are used up");
  if (wrong) throw OpError(auth_code::kWrongCode, "wrong code");
  // The number as typed becomes the player id, so it must pass the key check before a session is
  // made for it.
  DbPath::CheckKey(phone);
  Session s;
  s.player_id = phone;
  s.phone = phone;
  s.kind = AccountKind::Phone;
  return NewSession(std::move(s), "");
}

}  // namespace khela
