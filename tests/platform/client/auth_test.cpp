// Sign-in through the real client: the error codes the forms tell apart, the
// display name, the reset mail and the text message in the outbox, phone sign-in,
// the kept sign-in across app starts, and the link's failures.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <regex>

#include "client_fixture.h"
#include "platform/client/websocket_transport.h"
#include "platform/log/log.h"

namespace khela {
namespace {

using nlohmann::json;

// The one-time code in a text message: six digits in its text (after the header lines).
std::string CodeIn(const std::string& message) {
  // The search starts after the first blank line, so a digit run in a header cannot be taken for
  // the code. A message without a blank line is searched whole.
  size_t body = message.find("\n\n");
  std::string text = body == std::string::npos ? message : message.substr(body + 2);
  std::smatch m;
  // The word boundaries reject six digits inside a longer run: "1234567" gives no match, while
  // "code 123456." gives 123456. No match gives an empty string, which the tests that need a real
  // code rule out by asserting a size of 6.
  if (!std::regex_search(text, m, std::regex("\\b([0-9]{6})\\b"))) return {};
  return m[1];
}

class AuthTest : public ClientTest {
 protected:
  // A fatal failure here makes the test framework skip the test body, so no test runs without the
  // account it relies on.
  void SetUp() override { ASSERT_TRUE(Ok(c.CreateUserWithEmail("used@example.com", "secret123"))); }
  ServiceConnection& c = NewClient();
};

// Each row has one fault and expects its own code. The last row differs from the one before only
// in letter case, so it shows that addresses are compared without regard to case.
TEST_F(AuthTest, SignUpErrorCodes) {
  struct Case {
    const char* email;
    const char* password;
    int code;
  } cases[] = {
      {"", "secret123", AuthError::MissingEmail},
      {"new@example.com", "", AuthError::MissingPassword},
      {"not-an-email", "secret123", AuthError::InvalidEmail},
      {"new@example.com", "12345", AuthError::WeakPassword},
      {"used@example.com", "secret123", AuthError::EmailAlreadyInUse},
      {"USED@example.com", "secret123", AuthError::EmailAlreadyInUse},
  };
  // `c` is signed in already, so the closing check that no failed sign-up left a user behind needs
  // a client that has never had one.
  ServiceConnection& fresh = NewClient();
  for (auto& k : cases)
    EXPECT_EQ(FailCode(fresh.CreateUserWithEmail(k.email, k.password)), k.code) << k.email << " / " << k.password;
  EXPECT_FALSE(fresh.CurrentUser().has_value());
}

TEST_F(AuthTest, SignInErrorCodes) {
  struct Case {
    const char* email;
    const char* password;
    int code;
  } cases[] = {
      {"", "secret123", AuthError::MissingEmail},
      {"used@example.com", "", AuthError::MissingPassword},
      {"not-an-email", "secret123", AuthError::InvalidEmail},
      {"nobody@example.com", "secret123", AuthError::UserNotFound},
      {"used@example.com", "wrong-one", AuthError::WrongPassword},
  };
  ServiceConnection& fresh = NewClient();
  for (auto& k : cases)
    EXPECT_EQ(FailCode(fresh.SignInWithEmail(k.email, k.password)), k.code) << k.email << " / " << k.password;
  EXPECT_FALSE(fresh.CurrentUser().has_value());
}

// A refusal says what was refused, so the log's "Failed to register task with {0}"
// reads as what happened; the code, which picks the player's words, stays the server's.
TEST_F(AuthTest, RefusalsNameWhatWasRefused) {
  ServiceConnection& fresh = NewClient();
  struct Case {
    Task<UserInfo> task;
    const char* startsWith;
    int code;
  } cases[] = {
      {fresh.SignInWithEmail("used@example.com", "wrong-one"), "sign-in refused: wrong password", AuthError::WrongPassword},
      {fresh.CreateUserWithEmail("used@example.com", "secret123"), "sign-up refused: ", AuthError::EmailAlreadyInUse},
  };
  for (auto& c : cases) {
    EXPECT_EQ(FailCode(c.task), c.code) << c.startsWith;
    EXPECT_EQ(c.task.error().message.rfind(c.startsWith, 0), 0u) << c.task.error().message;
  }
}

TEST_F(AuthTest, TooManyWrongPasswordsThenTheWindowPasses) {
  ServiceConnection& fresh = NewClient();
  // `wrong` counts the WrongPassword answers and `code` keeps the answer that ended the loop. If
  // 20 attempts never met the limit, `code` would still be WrongPassword and the next check would
  // fail instead of the loop running on.
  int wrong = 0;
  int code = 0;
  // Bounded: the limit is a handful of attempts.
  while (wrong < 20 && (code = FailCode(fresh.SignInWithEmail("used@example.com", "nope-nope"))) == AuthError::WrongPassword)
    ++wrong;
  EXPECT_EQ(code, AuthError::TooManyRequests);
  // Without this, a server that refused the very first attempt would pass the test.
  EXPECT_GE(wrong, 1);
  // The right password is refused too while the limit holds.
  EXPECT_EQ(FailCode(fresh.SignInWithEmail("used@example.com", "secret123")), AuthError::TooManyRequests);
  // Moves the server's clock on by 960000 ms, sixteen minutes, without any real waiting. The same
  // password that was just refused must then work.
  server.AdvanceMs(16 * 60 * 1000);
  EXPECT_TRUE(Ok(fresh.SignInWithEmail("used@example.com", "secret123")));
}

TEST_F(AuthTest, CurrentUserAndDisplayName) {
  ServiceConnection& fresh = NewClient();
  // The address is typed in mixed case, yet the sign-in has to find the account made in SetUp: the
  // user id equals that of `c`, and the email comes back in lower case.
  auto t = fresh.SignInWithEmail("Used@Example.com", "secret123");
  ASSERT_TRUE(Ok(t));
  ASSERT_TRUE(fresh.CurrentUser().has_value());
  EXPECT_EQ(fresh.CurrentUser()->userId, c.CurrentUser()->userId);
  EXPECT_EQ(fresh.CurrentUser()->userId.size(), 28u);
  EXPECT_EQ(fresh.CurrentUser()->email, "used@example.com");
  ASSERT_TRUE(Ok(fresh.SetDisplayName("Rana Hamid")));
  EXPECT_EQ(fresh.CurrentUser()->displayName, "Rana Hamid");
  // The empty name must be refused without clearing the stored one. The sign-in on a third client
  // below still reads "Rana Hamid", which proves both that the name was kept and that this refusal
  // changed nothing.
  EXPECT_EQ(FailCode(fresh.SetDisplayName("")), wire::Code::BadRequest);
  // The name is the account's: another sign-in sees it.
  ServiceConnection& again = NewClient();
  auto t2 = again.SignInWithEmail("used@example.com", "secret123");
  ASSERT_TRUE(Ok(t2));
  EXPECT_EQ(t2.Result().displayName, "Rana Hamid");
}

TEST_F(AuthTest, PasswordResetMailLandsInTheOutbox) {
  ServiceConnection& fresh = NewClient();
  EXPECT_EQ(FailCode(fresh.SendPasswordResetEmail("")), AuthError::MissingEmail);
  EXPECT_EQ(FailCode(fresh.SendPasswordResetEmail("bad")), AuthError::InvalidEmail);
  EXPECT_EQ(FailCode(fresh.SendPasswordResetEmail("nobody@example.com")), AuthError::UserNotFound);
  // The three refused requests come first on purpose: the outbox being empty at this point proves
  // that none of them sent a mail, and the size of 1 below then belongs to the accepted request.
  EXPECT_TRUE(server.Outbox("mail").empty());
  ASSERT_TRUE(Ok(fresh.SendPasswordResetEmail("used@example.com")));
  auto mails = server.Outbox("mail");
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].find("To: used@example.com"), std::string::npos) << mails[0];
  // The token must have at least 16 characters, all from letters, digits, underscore and hyphen,
  // so it can stand in a link without escaping.
  EXPECT_TRUE(std::regex_search(mails[0], std::regex("/auth/reset\\?token=[0-9A-Za-z_-]{16,}"))) << mails[0];
}

TEST_F(AuthTest, PhoneCodeByTextMessageSignsInAsTheNumberTyped) {
  ServiceConnection& phone = NewClient();
  EXPECT_EQ(FailCode(phone.SendPhoneCode("")), wire::Code::PhoneInvalid);
  const std::string number = "+880 1711 000000";
  // The task's result ties a later sign-in to this request and is passed along with the code. The
  // code itself has to be read from the text message.
  auto sent = phone.SendPhoneCode(number);
  ASSERT_TRUE(Ok(sent));
  auto sms = server.Outbox("sms");
  ASSERT_EQ(sms.size(), 1u);
  EXPECT_NE(sms[0].find("To: " + number), std::string::npos) << sms[0];
  const std::string code = CodeIn(sms[0]);
  ASSERT_EQ(code.size(), 6u) << sms[0];
  // Picks a code that is sure to differ from the real one: 000000, or 111111 if the real one
  // happens to be 000000. A fixed wrong code would fail the test in that rare case.
  const std::string wrong = code == "000000" ? "111111" : "000000";
  // One wrong guess must not spend the code, since the right one is accepted for the same request
  // on the next line.
  EXPECT_EQ(FailCode(phone.SignInWithPhoneCode(sent.Result(), wrong)), wire::Code::PhoneWrongCode);
  auto in = phone.SignInWithPhoneCode(sent.Result(), code);
  ASSERT_TRUE(Ok(in));
  // The user id is the number exactly as typed, plus sign and spaces included. The database path
  // further down is built from that same string.
  EXPECT_EQ(in.Result().userId, number);
  ASSERT_TRUE(phone.CurrentUser().has_value());
  EXPECT_EQ(phone.CurrentUser()->phoneNumber, number);
  // The code works once.
  EXPECT_EQ(FailCode(NewClient().SignInWithPhoneCode(sent.Result(), code)), wire::Code::PhoneExpired);

  // The phone record in its validated form: 250 as a number while the node is new.
  DatabaseReference node = phone.RootReference().Child("users").Child(number);
  // The refused update must write none of its three fields. If it created the node, the update
  // with 250 that follows would no longer be the first write to it.
  EXPECT_EQ(FailCode(node.UpdateChildren(json{{"PlayerName", "Mim"}, {"CoinData", 5000}, {"Gmail", "m@x.com"}})),
            wire::Code::Forbidden);
  ASSERT_TRUE(Ok(node.UpdateChildren(json{{"PlayerName", "Mim"}, {"CoinData", 250}, {"Gmail", "m@x.com"}})));
  // Read on the server, not through the client. The comparison is with a number, so a stored
  // string "250" would not pass.
  EXPECT_EQ(server.OperatorGet("users/" + number + "/CoinData"), 250);
}

TEST_F(AuthTest, PhoneCodeExpiresAfterTenMinutesAndAllowsFiveTries) {
  ServiceConnection& phone = NewClient();
  auto sent = phone.SendPhoneCode("01711000001");
  ASSERT_TRUE(Ok(sent));
  // 600001 ms, one past the ten minutes. The code used next is the right one from the message, so
  // only its age can make the sign-in fail.
  server.AdvanceMs(10 * 60 * 1000 + 1);
  auto sms = server.Outbox("sms");
  ASSERT_FALSE(sms.empty());
  EXPECT_EQ(FailCode(phone.SignInWithPhoneCode(sent.Result(), CodeIn(sms.back()))), wire::Code::PhoneExpired);

  auto second = phone.SendPhoneCode("01711000001");
  ASSERT_TRUE(Ok(second));
  sms = server.Outbox("sms");
  // Two messages mean the second request sent its own, so back() holds the code that belongs to
  // `second` and not the expired one.
  ASSERT_EQ(sms.size(), 2u);
  const std::string right = CodeIn(sms.back());
  ASSERT_EQ(right.size(), 6u);
  const std::string wrong = right == "000000" ? "111111" : "000000";
  // Tries one to four answer PhoneWrongCode. The count belongs to the second request, as the
  // expired attempt above was made against the first.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(FailCode(phone.SignInWithPhoneCode(second.Result(), wrong)), wire::Code::PhoneWrongCode);
  // The fifth wrong code uses the tries up; after it even the right code is refused so.
  EXPECT_EQ(FailCode(phone.SignInWithPhoneCode(second.Result(), wrong)), wire::Code::PhoneUsedUp);
  EXPECT_EQ(FailCode(phone.SignInWithPhoneCode(second.Result(), right)), wire::Code::PhoneUsedUp);
  EXPECT_FALSE(phone.CurrentUser().has_value());
}

// Three clients share one data directory, one after the other: the first signs in and leaves a
// token there, the second resumes from it and signs out, and the third must find nothing to
// resume. The token read from the first is then offered to the server directly.
TEST_F(AuthTest, KeptSignInSurvivesARestartUntilSignOut) {
  TempDir app;
  const std::string dataDir = (app.path() / "data").string();
  LogCapture log;
  std::string token;
  std::string userId;
  {
    // Leaving this block ends the reference, not the client, which the fixture owns until the test
    // is over. The restart is played by a second client on the same directory.
    ServiceConnection& first = NewClient(dataDir);
    ASSERT_EQ(Await(first.CheckDependencies()).Result(), DependencyStatus::Available);
    EXPECT_FALSE(first.CurrentUser().has_value());
    auto in = first.SignInWithEmail("used@example.com", "secret123");
    ASSERT_TRUE(Ok(in));
    userId = in.Result().userId;
    struct stat st {};
    ASSERT_EQ(::stat(first.credentialsPath().c_str(), &st), 0);
    // The mask keeps only the permission bits. 0600 means that the owner may read and write the
    // file and nobody else may do either.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream f(first.credentialsPath());
    std::getline(f, token);
    EXPECT_EQ(token.size(), 64u);
  }
  // The next start of the app: the check resumes the kept sign-in.
  ServiceConnection& second = NewClient(dataDir);
  // Building a client on a directory with a kept token does not sign it in. CurrentUser() stays
  // empty until CheckDependencies() has completed.
  EXPECT_FALSE(second.CurrentUser().has_value());
  ASSERT_EQ(Await(second.CheckDependencies()).Result(), DependencyStatus::Available);
  ASSERT_TRUE(second.CurrentUser().has_value());
  EXPECT_EQ(second.CurrentUser()->userId, userId);
  // A write to the player's own node shows that the server accepts the resumed session, where the
  // checks above look only at the client's side.
  EXPECT_TRUE(Ok(second.RootReference().Child("users").Child(userId).Child("Seen").SetValue(1)));

  // Signing out acts locally at once: the user and the credentials file are gone before another
  // frame runs.
  second.SignOut();
  EXPECT_FALSE(second.CurrentUser().has_value());
  EXPECT_FALSE(std::filesystem::exists(second.credentialsPath()));
  // Gives the sign-out time to reach the server before the third client starts and the old token
  // is tried.
  Frames(2);
  ServiceConnection& third = NewClient(dataDir);
  ASSERT_EQ(Await(third.CheckDependencies()).Result(), DependencyStatus::Available);
  EXPECT_FALSE(third.CurrentUser().has_value());
  // The signed-out token no longer opens the session.
  EXPECT_EQ(FailCode(third.Call("auth.resume", json{{"token", token}})), wire::Code::NotSignedIn);
  for (const LogLine& line : log.Lines()) EXPECT_EQ(line.text.find(token), std::string::npos) << "token logged";
}

TEST_F(AuthTest, SignOutWhileAResumeIsOnTheWireStaysSignedOut) {
  // A scene's start-up check resumes the kept session; the player signs out before the
  // answer arrives. The late answer must not bring the account (or its kept token) back.
  TempDir app;
  const std::string dataDir = (app.path() / "data").string();
  // This `c` hides the fixture's member of the same name. It is the newest client, so
  // server.lastLink() below is its link.
  ServiceConnection& c = NewClient(dataDir);
  ASSERT_EQ(Await(c.CheckDependencies()).Result(), DependencyStatus::Available);
  ASSERT_TRUE(Ok(c.SignInWithEmail("used@example.com", "secret123")));
  // From here the answers are held back, so both requests below are still unanswered when
  // SignOut() runs. Either answer, the resumed session or the new sign-in, could otherwise put the
  // user back.
  server.lastLink()->Hold();
  Task<DependencyStatus> check = c.CheckDependencies();
  auto signIn = c.SignInWithEmail("used@example.com", "secret123");
  c.SignOut();
  server.lastLink()->Release();
  // Await() only needs the tasks to finish. Whether they succeed or fail after the sign-out is
  // left open; the test fixes only the state the client ends in.
  Await(check);
  Await(signIn);
  Frames(2);
  EXPECT_FALSE(c.CurrentUser().has_value());
  EXPECT_FALSE(std::filesystem::exists(c.credentialsPath()));
}

TEST_F(AuthTest, StaleKeptTokenIsDropped) {
  TempDir app;
  const std::string dataDir = (app.path() / "data").string();
  // An output stream creates the file but not the directories above it.
  std::filesystem::create_directories(dataDir);
  {
    std::ofstream f(dataDir + "/credentials");
    // The token has the usual length of 64, but no session belongs to it, so the check still
    // reports Available and the client ends up without a user. The file must go, or each later
    // start would offer the same token again.
    f << std::string(64, 'a') << "\n";
  }
  ::chmod((dataDir + "/credentials").c_str(), 0644);
  ServiceConnection& client = NewClient(dataDir);
  ASSERT_EQ(Await(client.CheckDependencies()).Result(), DependencyStatus::Available);
  EXPECT_FALSE(client.CurrentUser().has_value());
  EXPECT_FALSE(std::filesystem::exists(dataDir + "/credentials"));
  // A new sign-in keeps its token readable by the owner only, whatever was there before.
  {
    // The mode given when opening a file counts only if the file is created. Writing a token into
    // this existing file would leave it at 0666, so the sign-in has to replace the file or tighten
    // its mode for the 0600 check to hold.
    std::ofstream f(dataDir + "/credentials");
    f << "old\n";
  }
  ::chmod((dataDir + "/credentials").c_str(), 0666);
  ASSERT_TRUE(Ok(client.SignInWithEmail("used@example.com", "secret123")));
  struct stat st {};
  ASSERT_EQ(::stat((dataDir + "/credentials").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AuthTest, DroppedLinkFailsWorkInFlightAndTellsListeners) {
  ServiceConnectionOptions once;
  // With reconnecting off, the closed state lasts until the test asks for a link, so it can be
  // examined for as long as needed.
  once.reconnect = false;
  ServiceConnection& d = NewClient(once);
  ASSERT_TRUE(Ok(d.SignInWithEmail("used@example.com", "secret123")));
  d.BindReachability(engine);
  const std::string id = d.CurrentUser()->userId;
  std::vector<Error> listenerErrors;
  int calls = 0;
  d.RootReference().Child("users").Child(id).AddValueListener([&](const DataSnapshot&) { ++calls; },
                                                              [&](const Error& e) { listenerErrors.push_back(e); });
  Frames(2);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(engine.platform().InternetReachable());

  server.lastLink()->Hold();  // answers stay on the wire...
  auto inFlight = d.RootReference().Child("users").Child(id).GetValue();
  server.lastLink()->Drop();  // ...and are lost with the link
  // FailCode() runs frames until the read has failed, and the listener's error arrives in those
  // same frames. It must come exactly once.
  EXPECT_EQ(FailCode(inFlight), ServiceError::LinkLost);
  ASSERT_EQ(listenerErrors.size(), 1u);
  EXPECT_EQ(listenerErrors[0].code, ServiceError::LinkLost);
  EXPECT_EQ(d.linkState(), LinkState::Closed);
  EXPECT_FALSE(engine.platform().InternetReachable());
  // Later calls fail at once, and no new link comes by itself...
  EXPECT_EQ(FailCode(d.RootReference().Child("users").Child(id).GetValue()), ServiceError::LinkLost);
  // 3600 frames are 60 seconds of engine time, far beyond the half second after which a
  // reconnecting client makes its first attempt.
  Frames(60 * 60);
  EXPECT_EQ(d.linkState(), LinkState::Closed);
  // ...until the next dependency check, which makes one and resumes the session.
  ASSERT_EQ(Await(d.CheckDependencies()).Result(), DependencyStatus::Available);
  EXPECT_TRUE(engine.platform().InternetReachable());
  ASSERT_TRUE(d.CurrentUser().has_value());
  EXPECT_TRUE(Ok(d.RootReference().Child("users").Child(id).Child("Back").SetValue(true)));
}

TEST_F(AuthTest, SignOutWhileTheLinkIsDownEndsTheSessionOnTheNextLink) {
  ServiceConnectionOptions once;
  once.reconnect = false;
  TempDir app;
  once.dataDir = (app.path() / "data").string();
  ServiceConnection& d = NewClient(once);
  ASSERT_TRUE(Ok(d.SignInWithEmail("used@example.com", "secret123")));
  std::string token;
  {
    // The token has to be read now, because the sign-out below deletes the file.
    std::ifstream f(d.credentialsPath());
    std::getline(f, token);
  }
  ASSERT_EQ(token.size(), 64u);
  server.lastLink()->Drop();
  Frames(2);
  // There is no link to tell the server on, so only the local user and file can go now. The
  // server's session has to be ended once the check below has opened a new link.
  d.SignOut();
  EXPECT_FALSE(d.CurrentUser().has_value());
  EXPECT_FALSE(std::filesystem::exists(d.credentialsPath()));
  ASSERT_EQ(Await(d.CheckDependencies()).Result(), DependencyStatus::Available);
  EXPECT_FALSE(d.CurrentUser().has_value());
  // A client that knows nothing of the sign-out offers the old token. NotSignedIn shows that the
  // session is over on the server and not merely forgotten by `d`.
  EXPECT_EQ(FailCode(NewClient().Call("auth.resume", json{{"token", token}})), wire::Code::NotSignedIn);
}

TEST_F(AuthTest, LostLinkComesBackWithBackOffAndListenersCatchUp) {
  ServiceConnection& d = NewClient();
  ASSERT_TRUE(Ok(d.SignInWithEmail("used@example.com", "secret123")));
  d.BindReachability(engine);
  const std::string id = d.CurrentUser()->userId;
  DatabaseReference status = d.RootReference().Child("users").Child(id).Child("Status");
  std::vector<json> seen;
  std::vector<Error> errors;
  status.AddValueListener([&](const DataSnapshot& s) { seen.push_back(s.Value()); },
                          [&](const Error& e) { errors.push_back(e); });
  Frames(2);
  ASSERT_EQ(seen.size(), 1u);

  // The link drops; another device changes the value meanwhile.
  server.lastLink()->Hold();
  // The answer is held and then lost, so the client cannot know whether the write took place and
  // reports LinkLost. The other client overwrites the value in either case.
  auto inFlight = status.SetValue("lost?");
  server.lastLink()->Drop();
  EXPECT_EQ(FailCode(inFlight), ServiceError::LinkLost);
  EXPECT_FALSE(engine.platform().InternetReachable());
  ServiceConnection& other = NewClient();
  ASSERT_TRUE(Ok(other.SignInWithEmail("used@example.com", "secret123")));
  ASSERT_TRUE(Ok(other.RootReference().Child("users").Child(id).Child("Status").SetValue("changed while away")));

  // First attempt after 0.5 s of the engine's clock (30 frames of 1/60 s).
  const size_t links = server.linksMade();
  // Frames spent awaiting the other client's calls count towards the wait too. 25 more, about 0.42
  // s, still leave it short of 30; the next 10 bring the total to at least 35, which is past it.
  Frames(25);
  EXPECT_EQ(d.linkState(), LinkState::Closed);
  Frames(10);
  EXPECT_EQ(d.linkState(), LinkState::Open);
  EXPECT_EQ(server.linksMade(), links + 1);
  Frames(2);
  EXPECT_TRUE(engine.platform().InternetReachable());
  // A client that reconnects keeps its listeners and does not report the lost link to them, unlike
  // the one with reconnecting off in the test above.
  EXPECT_TRUE(errors.empty());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), "changed while away");  // the current value, first on the new link
  EXPECT_TRUE(Ok(status.SetValue("back")));       // the session was resumed
  Frames(2);
  EXPECT_EQ(seen.back(), "back");

  // With the server away, each failed attempt doubles the wait: 0.5 s, 1 s, 2 s, 4 s.
  server.SetRefusing(true);
  // The newest link is now the one `d` reopened, since the other client's was made before it.
  server.lastLink()->Drop();
  Frames(1);
  std::vector<double> attempts;
  size_t made = server.linksMade();
  const double droppedAt = engine.unscaledTime();
  // Up to 600 frames, ten seconds, which leaves room for the fourth attempt at 7.5 s.
  for (int frame = 0; frame < 60 * 10 && attempts.size() < 4; ++frame) {
    Frames(1);
    // A refused attempt still counts as a link made, so a change in the count marks the moment of
    // an attempt.
    if (server.linksMade() != made) {
      made = server.linksMade();
      attempts.push_back(engine.unscaledTime() - droppedAt);
    }
  }
  ASSERT_EQ(attempts.size(), 4u);
  // Running totals of the waits: 0.5, then 0.5 + 1, + 2 and + 4. Four frames of delay come to
  // about 0.07 s, inside the tolerance of 0.1.
  const double expected[] = {0.5, 1.5, 3.5, 7.5};
  // Each failure is noticed on the next frame, so attempts trail by up to a frame each.
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(attempts[i], expected[i], 0.1) << "attempt " << i;
  EXPECT_FALSE(engine.platform().InternetReachable());
  // When the server is back, the next attempt opens the link and reachability returns.
  server.SetRefusing(false);
  // Doubled once more, the wait would be 8 s, still within these ten seconds.
  for (int frame = 0; frame < 60 * 10 && d.linkState() != LinkState::Open; ++frame) Frames(1);
  EXPECT_EQ(d.linkState(), LinkState::Open);
  Frames(2);
  EXPECT_TRUE(engine.platform().InternetReachable());
  EXPECT_TRUE(errors.empty());

  // Disconnect ends it for good.
  d.Disconnect();
  Frames(60 * 60);
  EXPECT_EQ(d.linkState(), LinkState::Closed);
}

TEST(AuthUnreachable, NoServerGivesUnreachable) {
  // Declared before the connection so that it is destroyed after it, as the connection works
  // through this engine's dispatcher.
  Engine engine;
  // A port nobody listens on: bind one, learn its number, close it again.
  int port = 0;
  {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    // The port stays zero from the initialiser, which asks the system to pick a free one.
    // getsockname() then tells which it chose.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    ::close(fd);
  }
  const std::string url = "ws://127.0.0.1:" + std::to_string(port);
  // The factory runs whenever a link is needed, so it holds its own copy of the address.
  ServiceConnection c(engine.dispatcher(), [url] { return MakeWebSocketTransport(url); });
  c.BindReachability(engine);
  auto check = c.CheckDependencies();
  // Issued before the outcome of the connection attempt is known. It must fail along with the
  // attempt and not stay pending.
  auto write = c.RootReference().Child("users/x/Name").SetValue("y");
  // The refusal arrives from the worker thread; frames drain it. The deadline only
  // stops a hung test.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!(check.IsCompleted() && write.IsCompleted()) && std::chrono::steady_clock::now() < giveUp) {
    // The tick delivers what the worker thread has posted, and the yield lets that thread run.
    // Ticks here are not tied to real time, which is why the deadline uses the steady clock.
    engine.Tick(1.0 / 60.0);
    std::this_thread::yield();
  }
  ASSERT_TRUE(check.IsCompleted());
  EXPECT_EQ(check.Result(), DependencyStatus::Unreachable);
  // The same refusal shows in two ways: the check completes normally with a status, while the
  // write faults with an error code.
  ASSERT_TRUE(write.IsFaulted());
  EXPECT_EQ(write.error().code, ServiceError::Unreachable);
  EXPECT_FALSE(engine.platform().InternetReachable());
}

TEST(AuthUnreachable, MalformedAddressGivesUnreachable) {
  Engine engine;
  // The scheme is not a WebSocket one, so no connection can come of it. The check must still
  // complete with Unreachable, not throw or stay pending.
  ServiceConnection c(engine.dispatcher(), [] { return MakeWebSocketTransport("http://nowhere"); });
  auto check = c.CheckDependencies();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!check.IsCompleted() && std::chrono::steady_clock::now() < giveUp) {
    engine.Tick(1.0 / 60.0);
    std::this_thread::yield();
  }
  ASSERT_TRUE(check.IsCompleted());
  EXPECT_EQ(check.Result(), DependencyStatus::Unreachable);
}

}  // namespace
}  // namespace khela
