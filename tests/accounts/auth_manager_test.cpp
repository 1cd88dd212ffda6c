/*
 * Runs the sign-in manager against an in-process server, from form checks through registration,
 * kept sign-ins and lost connections to the busy countdown. SignInDevice builds the sign-in scene
 * in code and waits for the start-up check, after which a test types into fields by name, presses
 * a button method and runs frames until Waitng drops or the scene changes. Results are read from
 * labels, the local save, the server's records and the number of frames sent. Scene 0 is the
 * sign-in form and scene 1 a bare stand for the menu, so reaching 1 means the player got in.
 */
#include "accounts/auth_manager.h"

#include <filesystem>

#include "accounts/auth_messages.h"
#include "accounts_fixture.h"
#include "server/wallet/wallet.h"

namespace khela {
namespace {

// Builds the objects the manager works on and links them by hand. The object names matter, because
// the tests pass them to Type and Label. LoadFailed is a child of Loading, so the retry choice
// appears within the busy panel, and both panels and NoNetwork start hidden.
AuthManager& BuildSignIn(Engine& engine) {
  AddBalanceDisplay(engine);
  GameObject& canvas = engine.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& loading = engine.CreateObject("Loading", canvas);
  Text& loadingTime = AddLabel(engine, loading, "LoadingTime");
  GameObject& loadFailed = engine.CreateObject("LoadFailed", loading);
  loadFailed.SetActive(false);
  loading.SetActive(false);
  GameObject& noNetwork = engine.CreateObject("NoNetwork", canvas);
  noNetwork.SetActive(false);
  AuthManager& m = engine.CreateObject("AuthManager").AddComponent<AuthManager>();
  m.Loading = &loading;
  m.LoadingTime = &loadingTime;
  m.LoadFailed = &loadFailed;
  m.NoNetwork = &noNetwork;
  m.emailLoginField = &AddField(engine, canvas, "emailLoginField");
  m.passwordLoginField = &AddField(engine, canvas, "passwordLoginField");
  m.passwordLoginVerifyField = &AddField(engine, canvas, "passwordLoginVerifyField");
  m.warningLoginText = &AddLabel(engine, canvas, "warningLoginText");
  m.usernameRegisterField = &AddField(engine, canvas, "usernameRegisterField");
  m.emailRegisterField = &AddField(engine, canvas, "emailRegisterField");
  m.passwordRegisterField = &AddField(engine, canvas, "passwordRegisterField");
  m.passwordRegisterVerifyField = &AddField(engine, canvas, "passwordRegisterVerifyField");
  m.RegisterPhone = &AddField(engine, canvas, "RegisterPhone");
  m.warningRegisterText = &AddLabel(engine, canvas, "warningRegisterText");
  return m;
}

// A device that is already past the start-up check when its constructor returns. Scene 0 is
// rebuilt on each load, so manager points at the newest one and builds tells a reload from a scene
// that merely stayed. The scene callback captures this, so the device must stay where it was
// constructed.
struct SignInDevice : Device {
  SignInDevice(TestServer& server, const std::string& dir) : Device(server, dir) {
    engine->RegisterScene(0, "SignIn", [this](Engine& e) {
      manager = &BuildSignIn(e);
      ++builds;
    });
    engine->RegisterScene(1, "MainMenu", [](Engine& e) { e.CreateObject("MenuMarker"); });
    engine->LoadSceneNow(0);
    RunUntil([this] { return manager->ready(); });
  }
  AuthManager* manager = nullptr;
  int builds = 0;
};

class AuthManagerTest : public AccountsTest {
 protected:
  // The player "p@b.com", signed in on the device "phone" and left so, as a closed app
  // keeps the sign-in (with the player id saved when `saveId`); their balance on the
  // server is then `coinData`. Returns the player id.
  std::string KeptSignIn(const std::string& coinData, bool saveId) {
    // MakeEmailPlayer works in a folder of its own and signs out there, so it leaves nothing in
    // "phone".
    std::string id = MakeEmailPlayer("p@b.com");
    {
      // The inner scope closes this device before a test opens the same folder again. It ends
      // without SignOut, which is what keeps the sign-in.
      Device first(server, DeviceDir("phone"));
      EXPECT_TRUE(first.Await(first.connection->SignInWithEmail("p@b.com", "secret123")));
      if (saveId) first.save().SetString("PlayerID", id);
    }
    // Replaces the "50" the record was made with, so a test can tell a balance read from the
    // server from the sign-up coins.
    server.OperatorSet("users/" + id + "/CoinData", coinData);
    return id;
  }
};

// A code without wording for a form falls back to a general failure text, which for Forget is the
// login one. Code 38, for example, reads "Missing Password" on login and registration but "Login
// Failed!" on Forget, and 0, 13 and 1001 get the general text on all three forms.
TEST(AuthMessages, EachCodeInEachFormsWords) {
  struct Row { int code; const char* login; const char* reg; const char* forget; };
  const Row rows[] = {
      {8, "Login Failed!", "Email Already In Use", "Login Failed!"},
      {11, "Invalid Email", "Register Failed!", "Invalid Email"},
      {12, "Wrong Password", "Register Failed!", "Login Failed!"},
      {14, "Account does not exist", "Register Failed!", "Account does not exist"},
      {23, "Login Failed!", "Weak Password", "Login Failed!"},
      {37, "Missing Email", "Missing Email", "Missing Email"},
      {38, "Missing Password", "Missing Password", "Login Failed!"},
      {13, "Login Failed!", "Register Failed!", "Login Failed!"},
      {1001, "Login Failed!", "Register Failed!", "Login Failed!"},
      {0, "Login Failed!", "Register Failed!", "Login Failed!"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(AuthFailureMessage(AuthForm::Login, r.code), r.login) << r.code;
    EXPECT_EQ(AuthFailureMessage(AuthForm::Register, r.code), r.reg) << r.code;
    EXPECT_EQ(AuthFailureMessage(AuthForm::Forget, r.code), r.forget) << r.code;
  }
}

// A form error has to be settled on the device: the label changes, Waitng is down and the count of
// sent frames stands still. The few frames run after each press give a wrongly started request the
// chance to show up in that count.
TEST_F(AuthManagerTest, FormChecksShowTheirMessageAndCallNoService) {
  SignInDevice d(server, DeviceDir("a"));
  struct Case { const char* email; const char* pw; const char* verify; const char* message; };
  for (Case c : {Case{"", "secret123", "secret123", "Missing Username or password"},
                 Case{"a@b.com", "", "", "Missing Username or password"},
                 Case{"a@b.com", "secret123", "secret124", "Password Does Not Match!"}}) {
    d.Type("emailLoginField", c.email);
    d.Type("passwordLoginField", c.pw);
    d.Type("passwordLoginVerifyField", c.verify);
    size_t sent = d.Sent();
    d.manager->LoginButton();
    d.Frames(3);
    EXPECT_EQ(d.Label("warningLoginText"), c.message) << c.email << "/" << c.pw;
    EXPECT_EQ(d.Sent(), sent);
    EXPECT_FALSE(d.manager->Waitng);
  }
  // Registration: an empty name or phone, then differing passwords.
  d.Type("emailRegisterField", "r@b.com");
  d.Type("passwordRegisterField", "secret123");
  d.Type("passwordRegisterVerifyField", "secret123");
  d.Type("usernameRegisterField", "Rana");
  // RegisterPhone has not been typed yet, so the press below fails on the phone although the name
  // is filled in, and "Missing Username" covers both. This count is compared only at the end of
  // the test, so it spans both registration presses and the Forget press.
  size_t sent = d.Sent();
  d.manager->RegisterButton();
  d.Frames(2);
  EXPECT_EQ(d.Label("warningRegisterText"), "Missing Username");
  EXPECT_FALSE(d.manager->Waitng);
  d.Type("RegisterPhone", "0171");
  d.Type("passwordRegisterVerifyField", "other123");
  d.manager->RegisterButton();
  d.Frames(2);
  EXPECT_EQ(d.Label("warningRegisterText"), "Password Does Not Match!");
  // Forget: empty email.
  d.Type("emailLoginField", "");
  d.manager->ForgetButton();
  d.Frames(2);
  EXPECT_EQ(d.Label("warningLoginText"), "Enter Your Email to send code.");
  EXPECT_EQ(d.Sent(), sent);
}

// Here the forms are complete and the server is the one to refuse, so each step waits for an
// answer. The same failure may read differently by form: a malformed address is "Invalid Email" on
// login but "Register Failed!" on registration, as in the message table.
TEST_F(AuthManagerTest, ServerFailuresShowTheFormsWords) {
  MakeEmailPlayer("taken@b.com");
  SignInDevice d(server, DeviceDir("a"));
  struct Case { const char* email; const char* pw; const char* message; };
  for (Case c : {Case{"taken@b.com", "wrongpass", "Wrong Password"},
                 Case{"nobody@b.com", "secret123", "Account does not exist"},
                 Case{"not-an-email", "secret123", "Invalid Email"}}) {
    d.Type("emailLoginField", c.email);
    d.Type("passwordLoginField", c.pw);
    d.Type("passwordLoginVerifyField", c.pw);
    d.manager->LoginButton();
    // RunUntil tests its condition before the first frame, so this wait relies on LoginButton
    // having set Waitng before it returned.
    ASSERT_TRUE(d.RunUntil([&] { return !d.manager->Waitng; })) << c.email;
    EXPECT_EQ(d.Label("warningLoginText"), c.message) << c.email;
    EXPECT_EQ(d.scene(), 0);
  }
  d.Type("usernameRegisterField", "Rana");
  d.Type("RegisterPhone", "0171");
  for (Case c : {Case{"taken@b.com", "secret123", "Email Already In Use"},
                 Case{"new@b.com", "abc", "Weak Password"},
                 Case{"bad-address", "secret123", "Register Failed!"}}) {
    d.Type("emailRegisterField", c.email);
    d.Type("passwordRegisterField", c.pw);
    d.Type("passwordRegisterVerifyField", c.pw);
    d.manager->RegisterButton();
    ASSERT_TRUE(d.RunUntil([&] { return !d.manager->Waitng; })) << c.email;
    EXPECT_EQ(d.Label("warningRegisterText"), c.message) << c.email;
  }
  // Forget needs the email alone; the password fields are emptied to show that they play no part.
  d.Type("emailLoginField", "nobody@b.com");
  d.Type("passwordLoginField", "");
  d.Type("passwordLoginVerifyField", "");
  d.manager->ForgetButton();
  ASSERT_TRUE(d.RunUntil([&] { return !d.manager->Waitng; }));
  EXPECT_EQ(d.Label("warningLoginText"), "Account does not exist");
  d.Type("emailLoginField", "taken@b.com");
  d.manager->ForgetButton();
  ASSERT_TRUE(d.RunUntil([&] { return !d.manager->Waitng; }));
  EXPECT_EQ(d.Label("warningLoginText"), "A password restart link have been sent to your email");
  EXPECT_EQ(server.Outbox("mail").size(), 1u);
}

// The four presses come with no frame between them, so the later three meet a step that is still
// waiting. The wrong password makes that step end on the form, where its label can be read.
TEST_F(AuthManagerTest, SecondTapWhileBusyDoesNothing) {
  MakeEmailPlayer("p@b.com");
  SignInDevice d(server, DeviceDir("a"));
  d.Type("emailLoginField", "p@b.com");
  d.Type("passwordLoginField", "wrongpass");
  d.Type("passwordLoginVerifyField", "wrongpass");
  size_t sent = d.Sent();
  d.manager->LoginButton();
  d.manager->LoginButton();
  d.manager->RegisterButton();
  d.manager->ForgetButton();
  ASSERT_TRUE(d.RunUntil([&] { return !d.manager->Waitng; }));
  EXPECT_EQ(d.Sent(), sent + 1);  // one sign-in request
  EXPECT_EQ(d.Label("warningLoginText"), "Wrong Password");
}

TEST_F(AuthManagerTest, StepStartedWhileTheStartUpCheckRunsWaitsForItAndStaysBusy) {
  MakeEmailPlayer("p@b.com");
  // A plain Device is used because SignInDevice would run frames until the check is over, and this
  // test has to press the button before that.
  Device d(server, DeviceDir("a"));
  AuthManager* m = nullptr;
  d.engine->RegisterScene(0, "SignIn", [&](Engine& e) { m = &BuildSignIn(e); });
  d.engine->RegisterScene(1, "MainMenu", [](Engine&) {});
  d.engine->LoadSceneNow(0);
  ASSERT_FALSE(m->ready());  // the check's answer comes on a later frame
  m->emailLoginField->SetText("p@b.com");
  m->passwordLoginField->SetText("wrongpass");
  m->passwordLoginVerifyField->SetText("wrongpass");
  // Two things now overlap: the unanswered start-up check and the login step. Waitng must be up at
  // once and stay up until the login has its own answer, which the "Wrong Password" label
  // confirms.
  m->LoginButton();
  EXPECT_TRUE(m->Waitng);
  // The answer to the check must not end the busy state the step began.
  ASSERT_TRUE(d.RunUntil([&] { return !m->Waitng; }));
  EXPECT_EQ(m->warningLoginText->text, "Wrong Password");
}

// With a listener on GotPlayerData the manager raises the event and stays in scene 0, still busy,
// leaving the next move to the listener. The comparison covers the whole node, so an extra member
// would fail it as surely as a missing one, and the balance is stored as the text "50", not as a
// number.
TEST_F(AuthManagerTest, RegistrationCreatesTheFourMembersAndStaysForTheListeners) {
  SignInDevice d(server, DeviceDir("a"));
  int raised = 0;
  d.manager->GotPlayerData.Add([&] { ++raised; });
  d.Type("usernameRegisterField", "Rana");
  d.Type("emailRegisterField", "rana@b.com");
  d.Type("passwordRegisterField", "secret123");
  d.Type("passwordRegisterVerifyField", "secret123");
  d.Type("RegisterPhone", "01711111111");
  d.manager->RegisterButton();
  ASSERT_TRUE(d.RunUntil([&] { return raised > 0; }));
  std::string id = d.manager->User->userId;
  nlohmann::json node = server.OperatorGet("users/" + id);
  EXPECT_EQ(node, nlohmann::json({{"Name", "Rana"}, {"Gmail", "rana@b.com"}, {"PhoneNumber", "01711111111"},
                                  {"CoinData", "50"}}));
  EXPECT_EQ(PrivateData::Instance(*d.engine)->Coin(), 50);
  EXPECT_EQ(PrivateData::Instance(*d.engine)->CoinText->text, "50");
  EXPECT_EQ(d.save().GetString("PlayerID"), id);
  EXPECT_EQ(d.save().GetString("PlayerName"), "Rana");
  EXPECT_EQ(d.save().GetString("Gmail"), "rana@b.com");
  EXPECT_EQ(d.save().GetString("PhoneNumber"), "01711111111");
  // Some further frames show that the event is not raised again and that no scene change was
  // merely late.
  d.Frames(5);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(d.scene(), 0);
  EXPECT_TRUE(d.manager->Waitng);
}

TEST_F(AuthManagerTest, SignInReadsTheRecordWhateverFormTheBalanceHas) {
  std::string id = MakeEmailPlayer("p@b.com");
  // The record was made with the text "50". Both the type and the value change here, so 65 on the
  // display proves that a numeric balance is read.
  server.OperatorSet("users/" + id + "/CoinData", 65);  // later written as a number
  SignInDevice d(server, DeviceDir("a"));
  d.Type("emailLoginField", "p@b.com");
  d.Type("passwordLoginField", "secret123");
  d.Type("passwordLoginVerifyField", "secret123");
  d.manager->LoginButton();
  ASSERT_TRUE(d.RunUntil([&] { return d.scene() == 1; }));
  EXPECT_EQ(PrivateData::Instance(*d.engine)->Coin(), 65);
  EXPECT_EQ(d.save().GetString("PlayerID"), id);
  EXPECT_EQ(d.save().GetString("PlayerName"), "Maker");
  EXPECT_EQ(d.save().GetString("Gmail"), "p@b.com");
}

// An account whose registration was cut after the account was made: no record, or a
// node that is not one. Signing in creates a missing record once, with the sign-up
// coins; anything else is said on the sign-in form, the one on screen.
TEST_F(AuthManagerTest, SignInToAnAccountWithoutARecordCreatesItOnce) {
  // The first case has no node and ends in the menu; the second has a text where the record should
  // be and must stay on the form, so existing data is not replaced by a new record.
  struct Case {
    const char* email;
    std::optional<nlohmann::json> node;  // nullopt: none at all
    int scene;
    const char* loginLabel;  // when the form stays
  } cases[] = {
      {"cut@b.com", std::nullopt, 1, nullptr},
      {"odd@b.com", nlohmann::json("not a record"), 0, "Player data could not be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.email);
    std::string id;
    {
      // MakeEmailPlayer would write a record as well, so the account is created directly on the
      // connection.
      Device maker(server, DeviceDir(std::string("maker-") + c.email));
      Task<UserInfo> created = maker.connection->CreateUserWithEmail(c.email, "secret123");
      ASSERT_TRUE(maker.Await(created));
      id = created.Result().userId;
      maker.connection->SignOut();
    }
    if (c.node) server.OperatorSet("users/" + id, *c.node);
    SignInDevice d(server, DeviceDir(std::string("d-") + c.email));
    d.Type("emailLoginField", c.email);
    d.Type("passwordLoginField", "secret123");
    d.Type("passwordLoginVerifyField", "secret123");
    d.manager->LoginButton();
    // Either ending stops the wait: the menu, or a form that is no longer busy. The scene is
    // tested first, so the sign-in manager is not consulted once the menu is loaded.
    ASSERT_TRUE(d.RunUntil([&] { return d.scene() == 1 || !d.manager->Waitng; }));
    EXPECT_EQ(d.scene(), c.scene);
    if (c.scene != 1) {
      EXPECT_EQ(d.Label("warningLoginText"), c.loginLabel);
      EXPECT_EQ(d.Label("warningRegisterText"), "");
      continue;
    }
    EXPECT_EQ(server.OperatorGet("users/" + id),
              nlohmann::json({{"Name", "cut"}, {"Gmail", c.email}, {"PhoneNumber", ""}, {"CoinData", "50"}}));
    EXPECT_EQ(PrivateData::Instance(*d.engine)->Coin(), 50);
    EXPECT_EQ(d.save().GetString("PlayerID"), id);
    // The sign-up coins must have a history too: one ledger row of +50 that accounts for the
    // stored balance.
    auto rows = server.core().wallet().Ledger(id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].delta, 50);
    // The record is made once: the server refuses the sign-up coins a second time.
    server.OperatorSet("users/" + id + "/Name", "Later");
    // The name was changed on the server, so "Later" in the save means the record was read; making
    // it anew would bring back "cut". The fresh folder holds no kept sign-in, so the form is
    // really used, and the ledger must still have its single row.
    SignInDevice again(server, DeviceDir(std::string("again-") + c.email));
    again.Type("emailLoginField", c.email);
    again.Type("passwordLoginField", "secret123");
    again.Type("passwordLoginVerifyField", "secret123");
    again.manager->LoginButton();
    ASSERT_TRUE(again.RunUntil([&] { return again.scene() == 1; }));
    EXPECT_EQ(again.save().GetString("PlayerName"), "Later");
    EXPECT_EQ(server.core().wallet().Ledger(id).size(), 1u);
  }
}

TEST_F(AuthManagerTest, KeptSignInOfAnAccountWithoutARecordCreatesIt) {
  std::string id;
  {
    Device first(server, DeviceDir("phone"));
    Task<UserInfo> created = first.connection->CreateUserWithEmail("kept@b.com", "secret123");
    ASSERT_TRUE(first.Await(created));
    id = created.Result().userId;
    // The display name differs from the "kept" of the address, so the test shows which of the two
    // the new record takes.
    ASSERT_TRUE(first.Await(first.connection->SetDisplayName("Kept Name")));
  }
  // The app was killed here: the sign-in is kept, the record was never written.
  SignInDevice d(server, DeviceDir("phone"));
  // Stops at the failure panel as well, so a failed load is reported by the scene check below and
  // not by a long wait.
  ASSERT_TRUE(d.RunUntil([&] { return d.scene() == 1 || d.manager->LoadFailed->activeSelf(); }));
  EXPECT_EQ(d.scene(), 1);
  EXPECT_EQ(server.OperatorGet("users/" + id + "/Name"), "Kept Name");
  EXPECT_EQ(server.OperatorGet("users/" + id + "/CoinData"), "50");
  EXPECT_EQ(PrivateData::Instance(*d.engine)->Coin(), 50);
  EXPECT_EQ(d.save().GetString("PlayerID"), id);
  EXPECT_EQ(d.save().GetString("PlayerName"), "Kept Name");
}

TEST_F(AuthManagerTest, KeptSignInGoesStraightToTheMenuWithOneBalanceRead) {
  KeptSignIn("77", false);
  {
    // Plants a name in the save before the device opens the folder; the scope ends this store
    // first.
    SaveStore before(DeviceDir("phone"));
    before.SetString("PlayerName", "Kept");
  }
  SignInDevice d(server, DeviceDir("phone"));
  ASSERT_TRUE(d.RunUntil([&] { return d.scene() == 1; }));
  EXPECT_EQ(PrivateData::Instance(*d.engine)->Coin(), 77);
  // Counting frames guards the short path: reading the whole record or asking twice would raise
  // the number.
  EXPECT_EQ(d.Sent(), 2u);  // the resume and one read of the balance
  // KeptSignIn was told not to save the player id, and the start must not add it. The planted name
  // is therefore the only key and keeps its value, although the server's record says "Maker".
  EXPECT_EQ(d.save().Keys(), std::vector<std::string>{"PlayerName"});
  EXPECT_EQ(d.save().GetString("PlayerName"), "Kept");
}

// "lots" is no integer, so the start-up read fails although the sign-in itself is good. The player
// must then stay on the busy panel with the retry choice, neither sent to the menu nor shown a
// made-up balance.
TEST_F(AuthManagerTest, FailedBalanceReadAtStartOffersRetryAndSignOut) {
  // A balance that does not read as an integer.
  std::string id = KeptSignIn("lots", true);
  SignInDevice d(server, DeviceDir("phone"));
  ASSERT_TRUE(d.RunUntil([&] { return d.manager->LoadFailed->activeSelf(); }));
  // The panel has to last, not just flash up for the frame on which the wait ended.
  d.Frames(3);
  EXPECT_TRUE(d.manager->Loading->activeSelf());
  EXPECT_EQ(d.scene(), 0);
  // Retry after the balance is readable again.
  server.OperatorSet("users/" + id + "/CoinData", "12");
  // Retrying reads the balance again with the sign-in still kept, so no field is typed.
  d.manager->RetryLoad();
  ASSERT_TRUE(d.RunUntil([&] { return d.scene() == 1; }));
  EXPECT_EQ(PrivateData::Instance(*d.engine)->Coin(), 12);
}

TEST_F(AuthManagerTest, SignOutFromTheBusyPanelForgetsThePlayer) {
  KeptSignIn("lots", true);
  SignInDevice d(server, DeviceDir("phone"));
  ASSERT_TRUE(d.RunUntil([&] { return d.manager->LoadFailed->activeSelf(); }));
  // Signing out reloads scene 0, which replaces the manager. The wait therefore looks for a higher
  // build count before it asks ready(), so that it is the new manager that answers.
  int builds = d.builds;
  d.manager->LoadSignOut();
  ASSERT_TRUE(d.RunUntil([&] { return d.builds > builds && d.manager->ready(); }));
  d.Frames(3);
  EXPECT_FALSE(d.connection->CurrentUser().has_value());
  // The player id was saved beforehand, so an empty save shows that it was cleared. The
  // credentials file has to go as well, or the next start would find a kept sign-in.
  EXPECT_TRUE(d.save().Keys().empty());
  EXPECT_FALSE(std::filesystem::exists(d.connection->credentialsPath()));
  EXPECT_FALSE(d.manager->Loading->activeSelf());
  EXPECT_EQ(d.scene(), 0);
}

TEST_F(AuthManagerTest, LostNetworkShowsPanelAndItsReturnReloadsTheScene) {
  SignInDevice d(server, DeviceDir("a"));
  // Set by hand to bring up the busy panel without a request, so that what follows depends on the
  // network state alone.
  d.manager->Waitng = true;
  d.Frames(1);
  EXPECT_TRUE(d.manager->Loading->activeSelf());
  d.engine->platform().reachable = false;
  d.Frames(2);
  EXPECT_TRUE(d.manager->NoNetwork->activeSelf());
  EXPECT_FALSE(d.manager->Loading->activeSelf());
  // Losing the network only swaps the panels; the scene is reloaded when it returns, which makes
  // the second build. The last check then reads the NoNetwork panel of the new scene.
  EXPECT_EQ(d.builds, 1);
  d.engine->platform().reachable = true;
  d.Frames(2);
  EXPECT_EQ(d.builds, 2);
  EXPECT_EQ(d.scene(), 0);
  EXPECT_FALSE(d.manager->NoNetwork->activeSelf());
}

TEST_F(AuthManagerTest, CountdownTicksOncePerSecondAndEndsWithTheStep) {
  MakeEmailPlayer("p@b.com");
  SignInDevice d(server, DeviceDir("a"));
  // A short count lets a single second show; LoginButton writes this starting value to the label
  // before any frame runs.
  d.manager->TarGetTime = 3;
  d.link->Hold();  // the sign-in's answer waits
  d.Type("emailLoginField", "p@b.com");
  d.Type("passwordLoginField", "wrongpass");
  d.Type("passwordLoginVerifyField", "wrongpass");
  d.manager->LoginButton();
  EXPECT_EQ(d.manager->LoadingTime->text, "3");
  // A whole second and then a short tick carry the count past its first step, from 3 to 2. The
  // answer is still held, so the panel has to stay up.
  d.engine->Tick(1.0);
  d.engine->Tick(0.01);
  EXPECT_EQ(d.manager->LoadingTime->text, "2");
  EXPECT_TRUE(d.manager->Loading->activeSelf());
  d.link->Release();
  ASSERT_TRUE(d.RunUntil([&] { return !d.manager->Waitng; }));
  // The end of the step clears the count, whatever was left of it.
  EXPECT_EQ(d.manager->TarGetTime, 0);
  // Hiding the panel is left to the following frames, so it is checked after two of them.
  d.Frames(2);
  EXPECT_FALSE(d.manager->Loading->activeSelf());
}

}  // namespace
}  // namespace khela
