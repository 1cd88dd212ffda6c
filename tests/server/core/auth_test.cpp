// Sign-in: the numeric error codes, kept sessions, reset mail and phone codes
// landing in the outbox, and the admin code.
#include <thread>

#include "core_fixture.h"
#include "platform/log/log.h"
#include "server/http/http_routes.h"

namespace khela::testing {
namespace {

// Drives the sign-in operations through in-process clients and follows what they leave behind: a
// token that has to outlive a server restart, a reset link read from the mail outbox and a code
// read from the text-message outbox. Time is the fixture's own clock, so limits and expiry are
// reached by AdvanceMs and not by waiting. The reset link is also opened and posted through
// HandleHttp, as a browser would do it. The admin code tests at the end use the same clock to
// outlast their limit.
class AuthTest : public CoreTest, public ::testing::WithParamInterface<StoreFactory> {};

TEST_P(AuthTest, SignUpAndSignInErrorCodes) {
  Client& c = NewClient();
  // Stored from mixed case; the table below signs up and signs in with the lower-case form and
  // must meet this same account.
  c.Ok("auth.signUp", {{"email", "Taken@Example.com"}, {"password", "secret1"}});
  struct Case {
    std::string op;
    std::string email;
    std::string password;
    int code;
  };
  // The order of the checks shows in the codes: with both fields empty the answer is 37, so the
  // email is looked at before the password. An address without a dot in its domain or with a space
  // is malformed (11), and five characters are too short for a password (23).
  const std::vector<Case> cases = {
      {"auth.signUp", "", "secret1", 37},
      {"auth.signUp", "new@example.com", "", 38},
      {"auth.signUp", "", "", 37},
      {"auth.signUp", "not-an-email", "secret1", 11},
      {"auth.signUp", "a@b", "secret1", 11},
      {"auth.signUp", "a b@example.com", "secret1", 11},
      {"auth.signUp", "new@example.com", "12345", 23},
      {"auth.signUp", "taken@example.com", "secret1", 8},
      {"auth.signIn", "", "x", 37},
      {"auth.signIn", "taken@example.com", "", 38},
      {"auth.signIn", "bad@", "secret1", 11},
      {"auth.signIn", "nobody@example.com", "secret1", 14},
      {"auth.signIn", "taken@example.com", "wrong-password", 12},
      {"auth.sendPasswordReset", "", "", 37},
      {"auth.sendPasswordReset", "x@", "", 11},
      {"auth.sendPasswordReset", "nobody@example.com", "", 14},
  };
  for (const auto& k : cases) {
    // A new connection for each case, so that no session from an earlier one can affect the
    // answer.
    Client& fresh = NewClient();
    json r = fresh.Send(k.op, {{"email", k.email}, {"password", k.password}});
    EXPECT_EQ(r["ok"], false) << k.op << " " << k.email;
    EXPECT_EQ(r.value("code", 0), k.code) << k.op << " " << k.email << " / " << k.password;
  }
  // One wrong password was tried above, which is below the limit of five, so the right one still
  // works.
  json acc = NewClient().Ok("auth.signIn", {{"email", "TAKEN@example.com"}, {"password", "secret1"}});
  EXPECT_EQ(acc["email"], "taken@example.com");
  EXPECT_EQ(acc["token"].get<std::string>().size(), 64u);
  EXPECT_EQ(acc["playerId"].get<std::string>().size(), 28u);
}

TEST_P(AuthTest, ConcurrentSignUpsOfOneEmailCreateOneAccount) {
  constexpr int kThreads = 6;
  std::vector<Client*> clients;
  // All connections are made before any thread starts, because NewClient appends to the fixture's
  // list without a lock.
  for (int i = 0; i < kThreads; ++i) clients.push_back(&NewClient());
  // Sized up front so that each thread writes its own element and the vector never reallocates
  // while they run.
  std::vector<json> results(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      results[i] = clients[i]->Send("auth.signUp", {{"email", "race@example.com"}, {"password", "secret1"}});
    });
  for (auto& t : threads) t.join();
  int created = 0;
  for (const auto& r : results) {
    // Which thread wins is open; each of the others has to be told that the email is taken (8),
    // not given an internal error.
    if (r["ok"] == true) ++created;
    else EXPECT_EQ(r["code"], 8) << r.dump();
  }
  EXPECT_EQ(created, 1);
}

TEST_P(AuthTest, FailedPasswordsAreRateLimitedWithCode13) {
  NewClient().Ok("auth.signUp", {{"email", "r@example.com"}, {"password", "right-one"}});
  Client& c = NewClient();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c.Code("auth.signIn", {{"email", "r@example.com"}, {"password", "nope-nope"}}), 12);
  // The right password is refused too, so the limit is checked ahead of the password and a guesser
  // learns nothing from this answer.
  EXPECT_EQ(c.Code("auth.signIn", {{"email", "r@example.com"}, {"password", "right-one"}}), 13);
  // One millisecond past fifteen minutes, after which the account accepts the right password
  // again.
  AdvanceMs(15 * 60 * 1000 + 1);
  c.Ok("auth.signIn", {{"email", "r@example.com"}, {"password", "right-one"}});
}

TEST_P(AuthTest, KeptSessionSurvivesARestartUntilSignOut) {
  Client& a = EmailPlayer();
  // Copied now because Reopen destroys the clients, and the reference to the first one dangles
  // after that.
  std::string token = a.token, player = a.player;
  a.Ok("auth.setDisplayName", {{"name", "Rana Das"}});
  // Builds a new core on the same folder, so what the next client finds must have come from
  // storage.
  Reopen();
  Client& again = NewClient();
  json acc = again.Ok("auth.resume", {{"token", token}});
  EXPECT_EQ(acc["playerId"], player);
  EXPECT_EQ(acc["displayName"], "Rana Das");
  EXPECT_EQ(again.Ok("auth.current")["playerId"], player);
  EXPECT_EQ(again.Get("users/" + player + "/CoinData")["value"], "50");
  again.Ok("auth.signOut");
  EXPECT_TRUE(again.Ok("auth.current").is_null());
  // Signing out ends the stored session, not just this connection's use of it.
  EXPECT_EQ(NewClient().Code("auth.resume", {{"token", token}}), 401);
  // Same length, with the first character set to 0. A token that already began with 0 is unchanged
  // by this and is refused as well, being signed out.
  EXPECT_EQ(NewClient().Code("auth.resume", {{"token", "0" + token.substr(1)}}), 401);
}

TEST_P(AuthTest, PasswordResetMailLinkWorksOnceAndExpires) {
  NewClient().Ok("auth.signUp", {{"email", "m@example.com"}, {"password", "old-password"}});
  NewClient().Ok("auth.sendPasswordReset", {{"email", "m@example.com"}});
  auto mails = OutboxFiles("mail");
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].rfind("To: m@example.com\n", 0), 0u) << mails[0];
  auto at = mails[0].find("http://127.0.0.1:7350/auth/reset?token=");
  ASSERT_NE(at, std::string::npos) << mails[0];
  // Cuts the host off and keeps the path with its query, which is the form HttpRequest takes; the
  // next line ends it at the line break of the mail.
  std::string link = mails[0].substr(at + std::string("http://127.0.0.1:7350").size());
  link = link.substr(0, link.find('\n'));
  std::string token = link.substr(link.find('=') + 1);

  HttpRequest page{"GET", link, {}, ""};
  // Opening the page must not use the token up, since the form posted afterwards still needs it.
  HttpResponse r = HandleHttp(core(), page);
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("<form"), std::string::npos);

  // In form encoding a plus sign means a space, so the password set here is "brand new pw", the
  // one the later sign-in uses.
  HttpRequest post{"POST", "/auth/reset", {{"content-type", "application/x-www-form-urlencoded"}},
                   "token=" + token + "&password=brand+new+pw"};
  EXPECT_EQ(HandleHttp(core(), post).status, 200);
  EXPECT_EQ(NewClient().Code("auth.signIn", {{"email", "m@example.com"}, {"password", "old-password"}}), 12);
  NewClient().Ok("auth.signIn", {{"email", "m@example.com"}, {"password", "brand new pw"}});
  // Used once: the link is dead now.
  EXPECT_EQ(HandleHttp(core(), page).status, 400);
  // The operation and the web page share one token, so using it on the page makes it invalid here
  // too.
  EXPECT_EQ(NewClient().Code("auth.resetPassword", {{"token", token}, {"password", "another-pw"}}), 43);

  // A fresh link expires after an hour.
  NewClient().Ok("auth.sendPasswordReset", {{"email", "m@example.com"}});
  // OutboxFiles returns the files sorted by path, and the test relies on the newest mail coming
  // last.
  std::string mail = OutboxFiles("mail").back();
  // Skips the six characters of "token=" and takes the 64 of the token.
  std::string token2 = mail.substr(mail.find("token=") + 6, 64);
  AdvanceMs(60 * 60 * 1000 + 1);
  EXPECT_EQ(NewClient().Code("auth.resetPassword", {{"token", token2}, {"password", "another-pw"}}), 43);
}

TEST_P(AuthTest, PhoneCodeBySmsSignsInWithTheNumberAsTyped) {
  Client& c = NewClient();
  EXPECT_EQ(c.Code("auth.phoneStart", {{"phone", ""}}), 40);
  EXPECT_EQ(c.Code("auth.phoneStart", {{"phone", "call me"}}), 40);
  // The leading space is deliberate: it has to come back in the message and in the player id, as
  // nothing trims the number.
  std::string vid = c.Ok("auth.phoneStart", {{"phone", " 01711 000000"}})["verificationId"];
  auto sms = OutboxFiles("sms");
  ASSERT_EQ(sms.size(), 1u);
  EXPECT_EQ(sms[0].rfind("To:  01711 000000\n", 0), 0u) << sms[0];
  std::string code = LastSmsCode();
  ASSERT_EQ(code.size(), 6u);
  // Picks a code that is sure to differ from the real one, whatever that is.
  std::string wrong = code == "000000" ? "111111" : "000000";
  EXPECT_EQ(c.Code("auth.phoneVerify", {{"verificationId", vid}, {"code", wrong}}), 41);
  // A single wrong try leaves the code usable.
  json acc = c.Ok("auth.phoneVerify", {{"verificationId", vid}, {"code", code}});
  EXPECT_EQ(acc["playerId"], " 01711 000000");
  EXPECT_EQ(acc["kind"], "phone");
  // A code works once.
  EXPECT_EQ(NewClient().Code("auth.phoneVerify", {{"verificationId", vid}, {"code", code}}), 42);
}

TEST_P(AuthTest, PhoneCodeAllowsFiveAttemptsAndLivesTenMinutes) {
  Client& c = NewClient();
  std::string vid = c.Ok("auth.phoneStart", {{"phone", "01911000111"}})["verificationId"];
  std::string code = LastSmsCode();
  std::string wrong = code == "000000" ? "111111" : "000000";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.Code("auth.phoneVerify", {{"verificationId", vid}, {"code", wrong}}), 41);
  // The fifth wrong code uses the tries up (44), and so is every try after it.
  EXPECT_EQ(c.Code("auth.phoneVerify", {{"verificationId", vid}, {"code", wrong}}), 44);
  // The right code no longer helps once the five tries are spent.
  EXPECT_EQ(c.Code("auth.phoneVerify", {{"verificationId", vid}, {"code", code}}), 44);

  vid = c.Ok("auth.phoneStart", {{"phone", "01911000111"}})["verificationId"];
  code = LastSmsCode();
  // Exactly ten minutes, not a millisecond more: the code is already expired at the limit itself.
  AdvanceMs(10 * 60 * 1000);
  EXPECT_EQ(c.Code("auth.phoneVerify", {{"verificationId", vid}, {"code", code}}), 42);
  // Five codes an hour per number.
  for (int i = 0; i < 3; ++i) c.Ok("auth.phoneStart", {{"phone", "01911000111"}});
  // Two starts came before the loop and three in it, so this is the sixth for the number.
  EXPECT_EQ(c.Code("auth.phoneStart", {{"phone", "01911000111"}}), 13);
  EXPECT_EQ(c.Code("auth.phoneStart", {{"phone", "01911 000-111"}}), 13);  // the same number typed otherwise
  // Another number has its own count and is not held back.
  c.Ok("auth.phoneStart", {{"phone", "01911000112"}});
  // The clock now stands 70 minutes after the first two starts and 60 after the last three, so the
  // number has room again.
  AdvanceMs(60 * 60 * 1000);
  c.Ok("auth.phoneStart", {{"phone", "01911000111"}});
}

// Takes no StoreFactory parameter, so these tests are not repeated for each store.
class AdminCodeTest : public CoreTest {};

TEST_F(AdminCodeTest, CodeMatchesExactlyAsText) {
  struct Case {
    // JSON and not a string, so that a number and a null can be stored as the code.
    json stored;
    std::string entered;
    bool grants;
  };
  // Nothing is trimmed or case-folded on either side. A stored number is compared by its text:
  // 4711 matches "4711" but not "4711.0".
  const std::vector<Case> cases = {
      {"Khela-2026", "Khela-2026", true},
      {"Khela-2026", "khela-2026", false},
      {"Khela-2026", "Khela-2026 ", false},
      {"Khela-2026", " Khela-2026", false},
      {"Khela-2026", "Khela-202", false},
      {" padded ", " padded ", true},
      {4711, "4711", true},
      {4711, "4711.0", false},
      {"", "", false},  // an empty stored code never opens the console
      {nullptr, "", false},
  };
  for (const auto& k : cases) {
    if (k.stored.is_null()) core().database().Put(DbPath::Parse("Admin/Code"), nullptr);
    else core().database().Put(DbPath::Parse("Admin/Code"), k.stored);
    // Seven cases are refused, more than the five wrong tries one player gets, so each case needs
    // a player of its own. It also keeps an earlier grant from carrying over.
    Client& c = EmailPlayer("", false);
    json r = c.Send("admin.unlock", {{"code", k.entered}});
    EXPECT_EQ(r["ok"], k.grants) << k.stored.dump() << " vs '" << k.entered << "'";
    if (!k.grants) {
      EXPECT_EQ(r["code"], 403);
      EXPECT_EQ(r["message"], "Wrong Password");
    }
    // Reading the request list needs the admin role, so this shows whether the role was really
    // given and not just what the answer said.
    EXPECT_EQ(c.Send("db.get", {{"path", "CoinRequest/List"}})["ok"], k.grants);
  }
}

TEST_F(AdminCodeTest, WrongCodesAreRateLimitedAndNeverLogged) {
  core().database().Put(DbPath::Parse("Admin/Code"), "Right Code 9");
  // Set up before the first guess so that the lines from every attempt are captured.
  LogCapture log;
  Client& c = EmailPlayer("", false);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c.Code("admin.unlock", {{"code", "Guess " + std::to_string(i)}}), 403);
  // Answers 13 even to the right code, so a player past the limit cannot tell a hit from a miss.
  EXPECT_EQ(c.Code("admin.unlock", {{"code", "Right Code 9"}}), 13);
  // A new connection of the same player is limited too.
  Client& again = NewClient();
  // Resuming by token gives the same player on another connection; a count kept per connection
  // would let it start afresh.
  again.Ok("auth.resume", {{"token", c.token}});
  EXPECT_EQ(again.Code("admin.unlock", {{"code", "Right Code 9"}}), 13);
  AdvanceMs(15 * 60 * 1000 + 1);
  c.Ok("admin.unlock", {{"code", "Right Code 9"}});
  // Covers the wrong guesses, the right code while limited and the successful unlock, since all of
  // them ran while the capture was in place.
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.text.find("Right Code 9"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("Guess"), std::string::npos) << line.text;
  }
}

// Runs the AuthTest cases on each store; AdminCodeTest is a plain fixture and needs no such line.
KHELA_ON_EACH_STORE(AuthTest);

}  // namespace
}  // namespace khela::testing
