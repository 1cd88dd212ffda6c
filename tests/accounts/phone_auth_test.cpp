/*
 * Drives the phone sign-in form against the in-process server, from the typed fields through the
 * texted code to the stored player record, and checks the dotted progress texts on their own.
 * PhoneDevice builds the form as scene 0 and a bare menu as scene 1, so reaching scene 1 means the
 * sign-in succeeded. A sign-in runs in a fixed order: Fill, ChackLgin, wait for the code panel,
 * type the code from the outbox, VerifyOtp. Server work advances only while frames run, hence the
 * RunUntil around each wait. The animation tests need no server and step a plain Engine by hand.
 */
#include "accounts/phone_auth.h"

#include "accounts/text_animation.h"
#include "accounts_fixture.h"
#include "platform/ui/theme.h"

namespace khela {
namespace {

// Builds the smallest scene the form needs. The object names matter, because the tests look
// fields, labels and panels up by them. Loading, NoNetWork and OtpPanel start inactive, and Find
// gives nullptr for an inactive object, so the tests read a non-null Find as "shown".
PhoneAuth& BuildPhone(Engine& engine) {
  AddBalanceDisplay(engine);
  GameObject& canvas = engine.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& loading = engine.CreateObject("Loading", canvas);
  Text& progress = AddLabel(engine, loading, "ProgressText");
  loading.SetActive(false);
  GameObject& noNetWork = engine.CreateObject("NoNetWork", canvas);
  noNetWork.SetActive(false);
  GameObject& otp = engine.CreateObject("OtpPanel", canvas);
  PhoneAuth& p = engine.CreateObject("PhoneAuth").AddComponent<PhoneAuth>();
  p.OtpField = &AddField(engine, otp, "OtpField");
  p.OtpMessage = &AddLabel(engine, otp, "OtpMessage");
  otp.SetActive(false);
  p.Loading = &loading;
  p.NoNetWork = &noNetWork;
  p.OtpPanel = &otp;
  p.DT = &AddLabel(engine, canvas, "DT");
  p.PlayerName = &AddField(engine, canvas, "PlayerName");
  p.phoneNumber = &AddField(engine, canvas, "phoneNumber");
  p.Gamil = &AddField(engine, canvas, "Gamil");
  TextAnimation& anim = engine.CreateObject("TextAnimation").AddComponent<TextAnimation>();
  anim.TextToDisplay = &progress;
  p.animation = &anim;
  return p;
}

struct PhoneDevice : Device {
  // `waitReady` false: the form is there but its start-up check has not answered yet.
  PhoneDevice(TestServer& server, const std::string& dir, bool waitReady = true) : Device(server, dir) {
    engine->RegisterScene(0, "SignIn", [this](Engine& e) { phone = &BuildPhone(e); });
    engine->RegisterScene(1, "MainMenu", [](Engine& e) { e.CreateObject("MenuMarker"); });
    engine->LoadSceneNow(0);
    // A device already marked as signed in leaves for scene 1 without the form becoming ready, so
    // either outcome ends the wait. The scene is asked first because `phone` belongs to scene 0.
    if (waitReady) RunUntil([this] { return scene() == 1 || phone->ready(); });
  }
  void Fill(const std::string& name, const std::string& number, const std::string& email) {
    Type("PlayerName", name);
    Type("phoneNumber", number);
    Type("Gamil", email);
  }
  bool CodePanelShown() { return RunUntil([this] { return Find("OtpPanel") != nullptr; }); }
  PhoneAuth* phone = nullptr;
};

class PhoneAuthTest : public AccountsTest {
 protected:
  // Signs `number` in through the form and the code from the outbox.
  void SignIn(PhoneDevice& d, const std::string& name, const std::string& number, const std::string& email) {
    // The code is read only once the panel shows, when the message is in the outbox. A failed
    // ASSERT here returns from this helper, not from the test that called it.
    d.Fill(name, number, email);
    d.phone->ChackLgin();
    ASSERT_TRUE(d.CodePanelShown());
    d.Type("OtpField", LatestSmsCode());
    d.phone->VerifyOtp();
    ASSERT_TRUE(d.RunUntil([&] { return d.scene() == 1; })) << d.Label("DT") << "|" << d.phone->OtpMessage->text;
  }
};

TEST_F(PhoneAuthTest, FirstEmptyFieldTurnsRedAndNothingIsSent) {
  struct Case { const char* name; const char* number; const char* email; const char* red; };
  // Each case fills one field more than the last, so the red mark moves from the name to the
  // number to the email.
  for (Case c : {Case{"", "", "", "PlayerName"}, Case{"Rana", "", "", "phoneNumber"},
                 Case{"Rana", "0171", "", "Gamil"}}) {
    PhoneDevice fresh(server, DeviceDir(std::string("f") + c.red));
    fresh.Fill(c.name, c.number, c.email);
    size_t sent = fresh.Sent();
    fresh.phone->ChackLgin();
    fresh.Frames(3);
    // Comparing two bools checks both directions: the expected field is red and the other two are
    // not.
    for (const char* field : {"PlayerName", "phoneNumber", "Gamil"})
      EXPECT_EQ(fresh.Get<InputField>(field)->colors.normal == fresh.phone->Red, std::string(field) == c.red)
          << c.red << " " << field;
    // The count of sent frames is unchanged even after three more frames, so no request was merely
    // delayed.
    EXPECT_EQ(fresh.Sent(), sent);
    EXPECT_EQ(fresh.Find("Loading"), nullptr);
  }
  EXPECT_TRUE(server.Outbox("sms").empty());
}

TEST_F(PhoneAuthTest, NewNumberCreatesTheNodeWith250AndMarksTheDevice) {
  PhoneDevice d(server, DeviceDir("a"));
  d.Fill("Rana", "+880 1711", "rana@b.com");
  d.phone->ChackLgin();
  ASSERT_TRUE(d.CodePanelShown());
  // A wrong code keeps the panel with a clear message.
  std::string code = LatestSmsCode();
  ASSERT_EQ(code.size(), 6u);
  // Picks a code sure to be wrong: 000000, or 111111 in the rare case that 000000 is the real one.
  d.Type("OtpField", code == "000000" ? "111111" : "000000");
  d.phone->VerifyOtp();
  ASSERT_TRUE(d.RunUntil([&] { return d.Label("OtpMessage").rfind("Wrong code", 0) == 0; }));
  EXPECT_NE(d.Find("OtpPanel"), nullptr);
  EXPECT_EQ(d.scene(), 0);
  // The first code still works after one wrong try.
  d.Type("OtpField", code);
  d.phone->VerifyOtp();
  ASSERT_TRUE(d.RunUntil([&] { return d.scene() == 1; }));
  // The whole node is compared, so an extra child would fail too. The key is the number exactly as
  // typed, with its plus sign and space, and CoinData is a number, not text.
  EXPECT_EQ(server.OperatorGet("users/+880 1711"),
            nlohmann::json({{"PlayerName", "Rana"}, {"CoinData", 250}, {"Gmail", "rana@b.com"}}));
  EXPECT_EQ(d.save().GetString("PlayerID"), "+880 1711");
  EXPECT_EQ(d.save().GetString("PhoneNumber"), "+880 1711");
  EXPECT_EQ(d.save().GetString("PlayerName"), "Rana");
  EXPECT_EQ(d.save().GetString("Gmail"), "rana@b.com");
  EXPECT_EQ(d.save().GetInt("Loged"), 1);
}

TEST_F(PhoneAuthTest, APressWhileTheStartUpCheckRunsWaitsForItAndSends) {
  PhoneDevice d(server, DeviceDir("early"), /*waitReady=*/false);
  // These two asserts pin the starting point: if the check had already ended, the press below
  // would test nothing new.
  ASSERT_TRUE(d.phone->checking());
  ASSERT_FALSE(d.phone->ready());
  d.Fill("Rana", "01711000001", "rana@b.com");
  d.phone->ChackLgin();
  EXPECT_NE(d.Find("Loading"), nullptr);  // busy at once, not "no connection"
  ASSERT_TRUE(d.CodePanelShown());
  // Exactly one message: the held press is carried out once, neither lost nor repeated.
  EXPECT_EQ(server.Outbox("sms").size(), 1u);
  EXPECT_EQ(d.Label("DT"), "");
}

TEST_F(PhoneAuthTest, SecondSignInKeepsBalanceAndOtherChildrenAndTakesTypedNames) {
  {
    PhoneDevice d(server, DeviceDir("a"));
    SignIn(d, "Rana", "01711000111", "rana@b.com");
  }
  // 300 differs from the 250 of a new node, so a second sign-in that reset the balance would show.
  server.OperatorSet("users/01711000111/CoinData", "300");
  server.OperatorSet("users/01711000111/ReferredPlayer/abc", "Got Coin From this");
  // A data folder of its own, without the first device's Loged marker, makes the form appear again
  // for the same number.
  PhoneDevice d(server, DeviceDir("b"));
  SignIn(d, "Rana Two", "01711000111", "two@b.com");
  nlohmann::json node = server.OperatorGet("users/01711000111");
  EXPECT_EQ(node["CoinData"], 300);
  EXPECT_EQ(node["PlayerName"], "Rana Two");
  EXPECT_EQ(node["Gmail"], "two@b.com");
  EXPECT_EQ(node["ReferredPlayer"], nlohmann::json({{"abc", "Got Coin From this"}}));
}

TEST_F(PhoneAuthTest, ExpiredCodeSaysSoAndResendGivesAWorkingOne) {
  PhoneDevice d(server, DeviceDir("a"));
  d.Fill("Rana", "01712000222", "rana@b.com");
  d.phone->ChackLgin();
  ASSERT_TRUE(d.CodePanelShown());
  // Where the code went is news in ink; a refusal is red.
  EXPECT_EQ(d.phone->OtpMessage->color, theme::kInk);
  std::string old = LatestSmsCode();
  // Eleven minutes on the server's clock; no real time passes.
  server.AdvanceMs(11 * 60 * 1000);
  d.Type("OtpField", old);
  d.phone->VerifyOtp();
  ASSERT_TRUE(d.RunUntil([&] { return d.Label("OtpMessage").rfind("The code has expired", 0) == 0; }));
  EXPECT_EQ(d.phone->OtpMessage->color, theme::kDanger);
  d.phone->ResendOtp();
  ASSERT_TRUE(d.RunUntil([&] { return server.Outbox("sms").size() == 2; }));
  // The second message can be in the outbox before the device has its answer, so a few frames let
  // the panel update before its colour is read.
  d.Frames(3);
  EXPECT_EQ(d.phone->OtpMessage->color, theme::kInk);
  d.Type("OtpField", LatestSmsCode());
  d.phone->VerifyOtp();
  ASSERT_TRUE(d.RunUntil([&] { return d.scene() == 1; }));
}

// How a code's life ends, in the words the code panel shows; each names the panel's
// "Resend" button.
TEST_F(PhoneAuthTest, AnExpiredCodeAndAUsedUpCodeAreToldApart) {
  // The limit lies between the second and third case: four wrong codes still say "Wrong code", the
  // fifth uses the code up. The last case shows that even the right code is then refused.
  struct Case {
    const char* number;
    bool expire;      // wait past the code's life
    int wrongTries;   // wrong codes typed first
    bool typeRight;   // then type the right one
    const char* message;
  } cases[] = {
      {"01712000301", true, 0, true, "The code has expired. Press Resend for a new one."},
      {"01712000302", false, 4, false, "Wrong code. Check the text message and try again."},
      {"01712000303", false, 5, false, "The code is used up. Press Resend for a new one."},
      {"01712000304", false, 5, true, "The code is used up. Press Resend for a new one."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    PhoneDevice d(server, DeviceDir(c.number));
    d.Fill("Rana", c.number, "rana@b.com");
    d.phone->ChackLgin();
    ASSERT_TRUE(d.CodePanelShown());
    std::string right = LatestSmsCode();
    std::string wrong = right == "000000" ? "111111" : "000000";
    if (c.expire) server.AdvanceMs(11 * 60 * 1000);
    // Loading must show in the same frame as the press and then go away. Waiting for that ends one
    // try before the next begins, so each wrong code counts and the label holds the answer to the
    // latest try.
    auto tryCode = [&](const std::string& code) {
      d.Type("OtpField", code);
      d.phone->VerifyOtp();
      ASSERT_NE(d.Find("Loading"), nullptr);
      ASSERT_TRUE(d.RunUntil([&] { return d.Find("Loading") == nullptr; }));
    };
    for (int i = 0; i < c.wrongTries; ++i) tryCode(wrong);
    if (c.typeRight) tryCode(right);
    EXPECT_EQ(d.Label("OtpMessage"), c.message);
    EXPECT_EQ(d.scene(), 0);
  }
}

TEST_F(PhoneAuthTest, LogedMarkerSkipsTheFormEvenWhenEmpty) {
  {
    // The inner scope closes this store before the device opens the same folder. Only the marker
    // is written, with no player id or name, and it alone is enough to skip the form.
    SaveStore marked(DeviceDir("a"));
    marked.SetInt("Loged", 1);
  }
  PhoneDevice d(server, DeviceDir("a"));
  d.Frames(2);
  EXPECT_EQ(d.scene(), 1);
}

TEST_F(PhoneAuthTest, NoNetworkPanelStaysUp) {
  PhoneDevice d(server, DeviceDir("a"));
  // One frame without a network is enough to raise the panel, and the frames after the network
  // returns must not hide it.
  d.engine->platform().reachable = false;
  d.Frames(1);
  d.engine->platform().reachable = true;
  d.Frames(3);
  EXPECT_NE(d.Find("NoNetWork"), nullptr);
}

// --- progress texts ---

struct TextAnimationTest : ::testing::Test {
  Engine engine;
  Text* label = nullptr;
  TextAnimation* anim = nullptr;
  void SetUp() override {
    GameObject& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    label = &AddLabel(engine, canvas, "Progress");
    anim = &engine.CreateObject("TextAnimation").AddComponent<TextAnimation>();
    anim->TextToDisplay = label;
    // One frame runs before any cycle starts, so the times in the tests count from the call
    // itself.
    engine.Tick(0.01);
  }
};

// The first step comes 0.1 s after the call and the rest 0.5 s apart. The ticks add up to 0.05 (no
// step), 0.11 (step), 0.56 (none), 0.61 (step) and 1.11 (step). The cycle goes on from the text it
// finds, so two dots become three, then none, then one.
TEST_F(TextAnimationTest, CyclesEveryHalfSecondFromATenthOfASecond) {
  label->text = "Loading Menu..";
  anim->LoadingMenuScene();
  engine.Tick(0.05);
  EXPECT_EQ(label->text, "Loading Menu..");
  engine.Tick(0.06);  // 0.11 s after the call
  EXPECT_EQ(label->text, "Loading Menu...");
  engine.Tick(0.45);
  EXPECT_EQ(label->text, "Loading Menu...");
  engine.Tick(0.05);
  EXPECT_EQ(label->text, "Loading Menu");
  engine.Tick(0.5);
  EXPECT_EQ(label->text, "Loading Menu.");
}

TEST_F(TextAnimationTest, EveryCycleAndItsBase) {
  using Start = void (*)(TextAnimation&);
  struct Case { Start start; const char* base; };
  const Case cases[] = {{[](TextAnimation& a) { a.verify_otp(); }, "verifying otp"},
                        {[](TextAnimation& a) { a.UpdateUserName(); }, "Updating Player Name"},
                        {[](TextAnimation& a) { a.LoadingMenuScene(); }, "Loading Menu"},
                        {[](TextAnimation& a) { a.GettingCoinData(); }, "Getting Coin Data"}};
  for (const Case& c : cases) {
    // An empty label counts as a place to begin: the first step writes the bare base.
    label->text = "";
    c.start(*anim);
    std::string b = c.base;
    std::vector<std::string> seen;
    for (int i = 0; i < 5; ++i) {
      // The first tick passes the 0.1 s delay and each later one passes one 0.5 s step, so five
      // ticks show the full round of four texts and its return to the base.
      engine.Tick(i == 0 ? 0.11 : 0.5);
      seen.push_back(label->text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{b, b + ".", b + "..", b + "...", b})) << b;
  }
}

TEST_F(TextAnimationTest, ForeignTextIsNeverOverwrittenAndRestartCancelsTheOldCycle) {
  // The captured log tells a cycle that runs but leaves the label alone from one that has stopped,
  // which the label cannot show.
  LogCapture log;
  label->text = "Wrong code";
  anim->verify_otp();
  for (int i = 0; i < 6; ++i) engine.Tick(0.5);
  EXPECT_EQ(label->text, "Wrong code");
  EXPECT_TRUE(log.Contains("calling"));
  label->text = "Getting Coin Data";
  anim->GettingCoinData();  // the verify cycle stops: its base would leave this text alone anyway
  // Cleared after the restart, so a "calling" found below could come only from a cycle that is
  // still running. Its absence, over a label foreign to the verify cycle, shows that the old cycle
  // ended.
  log.Clear();
  engine.Tick(0.11);
  EXPECT_EQ(label->text, "Getting Coin Data.");
  engine.Tick(0.5);
  EXPECT_FALSE(log.Contains("calling"));
  EXPECT_EQ(label->text, "Getting Coin Data..");
}

}  // namespace
}  // namespace khela
