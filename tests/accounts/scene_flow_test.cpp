// The real sign-in and menu scenes on an in-process server, worked through their
// buttons and fields by name the way a player (or a script) would.
#include <fstream>
#include <sstream>

#include "accounts_fixture.h"
#include "server/db/database.h"
#include "platform/automation/driver.h"
#include "scenes/main_menu_scene.h"
#include "scenes/sign_in_scene.h"

namespace khela {
namespace {

// A device with the real sign-in and menu scenes registered and a driver bound to its engine. The
// Device base is constructed before `drive`, so `*engine` already exists when the driver takes it.
struct SceneDevice : Device {
  SceneDevice(TestServer& server, const std::string& dir) : Device(server, dir), drive(*engine) {
    engine->RegisterScene(kSignInSceneIndex, kSignInSceneName, BuildSignInScene);
    engine->RegisterScene(kMainMenuSceneIndex, kMainMenuSceneName, BuildMainMenuScene);
    // The third scene holds a single marker object: the tests need to see only that the board was
    // entered, so no match is built.
    engine->RegisterScene(2, "Match", [](Engine& e) { e.CreateObject("MatchMarker"); });
    engine->LoadSceneNow(kSignInSceneIndex);
    Frames(3);
  }
  // Uses EXPECT, not ASSERT, so a failed step prints the driver's message and the test still runs
  // its later steps.
  void Ok(const DriveResult& r) { EXPECT_TRUE(r.ok) << r.message; }
  Driver drive;
};

class SceneFlowTest : public AccountsTest {};

TEST_F(SceneFlowTest, RegisterSkipThePictureAndSeeTheMenuThenClaimAReferral) {
  // The friend is registered before the device exists; the returned id is what goes into the
  // referral box further down.
  std::string friendId = MakeEmailPlayer("friend@b.com");
  SceneDevice d(server, DeviceDir("a"));
  d.Ok(d.drive.Click("ShowRegister"));
  d.Ok(d.drive.Type("usernameRegisterField", "Rana"));
  d.Ok(d.drive.Type("emailRegisterField", "rana@b.com"));
  d.Ok(d.drive.Type("passwordRegisterField", "secret123"));
  d.Ok(d.drive.Type("passwordRegisterVerifyField", "secret123"));
  d.Ok(d.drive.Type("RegisterPhone", "01711000000"));
  d.Ok(d.drive.Click("RegisterButton"));
  d.Ok(d.drive.WaitActive("SkipPicture", true, 5));
  d.Ok(d.drive.Click("SkipPicture"));
  d.Ok(d.drive.WaitScene(kMainMenuSceneIndex, 5));
  // A new player starts with 50 coins. The referral below adds 15, which gives the 65 checked
  // after it.
  d.Ok(d.drive.WaitText("CoinText", TextMatch::Equals, "50", 5));
  d.Ok(d.drive.WaitText("PlayerName", TextMatch::Equals, "Player Name: Rana", 5));
  d.Ok(d.drive.WaitText("PhoneNumber", TextMatch::Equals, "Phone Number: 01711000000", 5));
  // The play entries, online ones too, and the wallet entries are there.
  d.Ok(d.drive.CheckActive("PublicMatch", true));
  d.Ok(d.drive.CheckActive("Deposit", true));
  // The player's own id, for friends' referral boxes: shown, and copied by its button.
  std::string ownId = d.save().GetString("PlayerID");
  // With an empty id the label and clipboard checks below could pass by comparing nothing with
  // nothing, so the test stops here.
  ASSERT_FALSE(ownId.empty());
  d.Ok(d.drive.CheckText("PlayerIdText", TextMatch::Equals, ownId));
  // Checked hidden before the press, so that seeing the note afterwards proves the press brought
  // it up.
  d.Ok(d.drive.CheckActive("CopiedText", false));
  d.Ok(d.drive.Click("CopyId"));
  EXPECT_EQ(d.engine->platform().GetClipboard(), ownId);
  d.Ok(d.drive.CheckActive("CopiedText", true));
  d.Ok(d.drive.WaitActive("CopiedText", false, 3));
  d.Ok(d.drive.Type("ReferralCode", friendId));
  d.Ok(d.drive.Click("GetCoin"));
  d.Ok(d.drive.WaitText("ReferralMessage", TextMatch::Equals, "You and your friend got 15 coins", 5));
  d.Ok(d.drive.WaitText("CoinText", TextMatch::Equals, "65", 5));  // through the balance listener
  d.Ok(d.drive.Click("SettingsButton"));
  d.Ok(d.drive.Click("LogOUT"));
  d.Ok(d.drive.WaitScene(kSignInSceneIndex, 5));
  d.Ok(d.drive.WaitActive("LoginButton", true, 5));
  EXPECT_TRUE(d.save().Keys().empty());
}

TEST_F(SceneFlowTest, WrongPasswordOnTheFormAndBoardEntryFromTheMenu) {
  MakeEmailPlayer("p@b.com");
  SceneDevice d(server, DeviceDir("a"));
  d.Ok(d.drive.Type("emailLoginField", "p@b.com"));
  // The first try must be refused, as the account's password is the one typed second. The email is
  // typed just once: the later sign-in succeeds with it, so the form has to keep it after a
  // refusal.
  d.Ok(d.drive.Type("passwordLoginField", "nottheone"));
  d.Ok(d.drive.Type("passwordLoginVerifyField", "nottheone"));
  d.Ok(d.drive.Click("LoginButton"));
  d.Ok(d.drive.WaitText("warningLoginText", TextMatch::Equals, "Wrong Password", 5));
  d.Ok(d.drive.Type("passwordLoginField", "secret123"));
  d.Ok(d.drive.Type("passwordLoginVerifyField", "secret123"));
  d.Ok(d.drive.Click("LoginButton"));
  d.Ok(d.drive.WaitScene(kMainMenuSceneIndex, 5));
  d.Ok(d.drive.Click("PlayComputer"));
  // The menu button opens a setup panel; the panel's own play button is what leads to scene 2.
  d.Ok(d.drive.WaitActive("BoardSetup", true, 1));
  d.Ok(d.drive.Click("BoardSetupPlay"));
  d.Ok(d.drive.WaitScene(2, 5));
}

TEST_F(SceneFlowTest, PanelsOverTheFormTakeThePointerAndTheKeysAndEnterPressesTheFormsButton) {
  SceneDevice d(server, DeviceDir("a"));
  d.Ok(d.drive.WaitActive("LoginButton", true, 5));
  d.Ok(d.drive.Click("ShowUpdate"));
  d.Ok(d.drive.CheckActive("UpdateWindow", true));
  // The form under the update window cannot be reached while it is open.
  DriveResult covered = d.drive.Click("LoginButton");
  // This click is meant to fail, so it does not go through Ok. The message is checked too, because
  // a missing or misnamed button would also fail.
  EXPECT_FALSE(covered.ok);
  EXPECT_NE(covered.message.find("covered by"), std::string::npos) << covered.message;
  d.drive.PressKey(Key::Escape);
  d.Ok(d.drive.CheckActive("UpdateWindow", false));
  d.drive.PressKey(Key::Escape);  // nothing left to close: the form stays
  d.Ok(d.drive.CheckActive("LoginPanel", true));

  // Enter on the form presses its sign-in button: an empty password is refused by it.
  d.Ok(d.drive.Click("emailLoginField"));
  // The click above puts the focus in a field, and the refusal text then shows that the key went
  // on to the form's button.
  d.drive.PressKey(Key::Return);
  d.Ok(d.drive.WaitText("warningLoginText", TextMatch::Equals, "Missing Username or password", 2));
}


// The log, client and server together and at every level, holds none of what a
// player typed or was sent: passwords, emails, the phone number, the text-message
// code, the admin code, the session token, nor the player's record.
TEST_F(SceneFlowTest, TheLogHoldsNoSecretOfSignUpSignInPhoneCodeOrAdminCode) {
  // The capture starts before the device is built, so the lines of its start and first connection
  // are searched as well.
  LogCapture log;
  // The values are unusual on purpose: the check at the end is a plain substring search, and a
  // common word could match a harmless line.
  const std::string email = "secret.mail@b.com", password = "pw-Secret-91", wrong = "pw-Wrong-77";
  const std::string phone = "01711000999", phoneEmail = "phone.mail@b.com", adminCode = "Admin-Code-4321";
  // Written straight into the database, so that one of the two unlock calls below carries the code
  // the server holds.
  server.core().database().Put(DbPath({"Admin", "Code"}), adminCode);
  SceneDevice d(server, DeviceDir("a"));
  d.Ok(d.drive.Click("ShowRegister"));
  d.Ok(d.drive.Type("usernameRegisterField", "Rana"));
  d.Ok(d.drive.Type("emailRegisterField", email));
  d.Ok(d.drive.Type("passwordRegisterField", password));
  d.Ok(d.drive.Type("passwordRegisterVerifyField", password));
  d.Ok(d.drive.Type("RegisterPhone", phone));
  d.Ok(d.drive.Click("RegisterButton"));
  d.Ok(d.drive.WaitActive("SkipPicture", true, 5));
  d.Ok(d.drive.Click("SkipPicture"));
  d.Ok(d.drive.WaitScene(kMainMenuSceneIndex, 5));
  // Read while the player is signed in. The whole credentials file is taken as the token; a file
  // that cannot be opened gives an empty string, which the assertion near the end catches.
  const std::string token = [&] {
    std::ifstream in(DeviceDir("a") + "/credentials");
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }();
  // Taken before signing out, which empties the save.
  const std::string playerId = d.save().GetString("PlayerID");
  d.Ok(d.drive.Click("SettingsButton"));
  d.Ok(d.drive.Click("LogOUT"));
  d.Ok(d.drive.WaitScene(kSignInSceneIndex, 5));
  // The wrong password goes first, so the form is still there for the right one. The 30 frames let
  // the first answer arrive before the fields are typed into again.
  for (const std::string& typed : {wrong, password}) {
    d.Ok(d.drive.Type("emailLoginField", email));
    d.Ok(d.drive.Type("passwordLoginField", typed));
    d.Ok(d.drive.Type("passwordLoginVerifyField", typed));
    d.Ok(d.drive.Click("LoginButton"));
    d.Frames(30);
  }
  d.Ok(d.drive.WaitScene(kMainMenuSceneIndex, 5));
  d.Ok(d.drive.Click("SettingsButton"));
  d.Ok(d.drive.Click("LogOUT"));
  d.Ok(d.drive.WaitScene(kSignInSceneIndex, 5));
  d.Ok(d.drive.Click("ShowPhone"));
  d.Ok(d.drive.Type("PlayerName", "Rana"));
  d.Ok(d.drive.Type("phoneNumber", phone));
  d.Ok(d.drive.Type("Gamil", phoneEmail));
  d.Ok(d.drive.Click("ChackLgin"));
  d.Ok(d.drive.WaitActive("OtpField", true, 5));
  const std::string code = LatestSmsCode();
  ASSERT_EQ(code.size(), 6u);
  d.Ok(d.drive.Type("OtpField", code));
  d.Ok(d.drive.Click("VerifyOtp"));
  d.Ok(d.drive.WaitScene(kMainMenuSceneIndex, 5));
  // A refused and a matching code are both sent. The answers are not checked, since what counts
  // here is what the calls leave in the log.
  for (const std::string& typed : {std::string("Admin-Wrong-1"), adminCode})
    d.Await(d.connection->Call("admin.unlock", {{"code", typed}}));
  // Guards against an empty pass: a log without lines would hold no secret either.
  EXPECT_TRUE(log.Contains("Signed in"));  // the flows did log
  // An empty string is found at position 0 of any line, so an empty secret would fail the search
  // for every line and hide the real cause.
  ASSERT_FALSE(token.empty());
  ASSERT_FALSE(playerId.empty());
  // "CoinData" is searched with its quotes, the form it has as a key in the JSON of a player's
  // record; the bare word in a path does not count.
  const std::vector<std::string> secrets = {email, password, wrong, phone, phoneEmail, code, adminCode,
                                            "Admin-Wrong-1", token, playerId, "\"CoinData\""};
  for (const LogLine& line : log.Lines())
    for (const std::string& secret : secrets)
      EXPECT_EQ(line.text.find(secret), std::string::npos) << "\"" << secret << "\" in: " << line.text;
}

}  // namespace
}  // namespace khela
