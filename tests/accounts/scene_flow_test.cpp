// The real sign-in and menu scenes on an in-process server, worked through their
// buttons and fields by name the way a player (or a script) would.
#include "accounts_fixture.h"
#include "platform/automation/driver.h"
#include "scenes/main_menu_scene.h"
#include "scenes/sign_in_scene.h"

namespace khela {
namespace {

struct SceneDevice : Device {
  SceneDevice(TestServer& server, const std::string& dir) : Device(server, dir), drive(*engine) {
    engine->RegisterScene(kSignInSceneIndex, kSignInSceneName, BuildSignInScene);
    engine->RegisterScene(kMainMenuSceneIndex, kMainMenuSceneName, BuildMainMenuScene);
    engine->RegisterScene(2, "Match", [](Engine& e) { e.CreateObject("MatchMarker"); });
    engine->LoadSceneNow(kSignInSceneIndex);
    Frames(3);
  }
  void Ok(const DriveResult& r) { EXPECT_TRUE(r.ok) << r.message; }
  Driver drive;
};

class SceneFlowTest : public AccountsTest {};

TEST_F(SceneFlowTest, RegisterSkipThePictureAndSeeTheMenuThenClaimAReferral) {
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
  d.Ok(d.drive.WaitText("CoinText", TextMatch::Equals, "50", 5));
  d.Ok(d.drive.WaitText("PlayerName", TextMatch::Equals, "Player Name: Rana", 5));
  d.Ok(d.drive.WaitText("PhoneNumber", TextMatch::Equals, "Phone Number: 01711000000", 5));
  // Hidden entries stay out of reach; the play entries, online ones too, are there.
  d.Ok(d.drive.CheckActive("PublicMatch", true));
  d.Ok(d.drive.CheckActive("Deposit", false));
  // The player's own id, for friends' referral boxes: shown, and copied by its button.
  std::string ownId = d.save().GetString("PlayerID");
  ASSERT_FALSE(ownId.empty());
  d.Ok(d.drive.CheckText("PlayerIdText", TextMatch::Equals, ownId));
  d.Ok(d.drive.CheckActive("CopiedText", false));
  d.Ok(d.drive.Click("CopyId"));
  EXPECT_EQ(d.engine->platform().GetClipboard(), ownId);
  d.Ok(d.drive.CheckActive("CopiedText", true));
  d.Ok(d.drive.WaitActive("CopiedText", false, 3));
  d.Ok(d.drive.Type("ReferralCode", friendId));
  d.Ok(d.drive.Click("GetCoin"));
  d.Ok(d.drive.WaitText("ReferralMessage", TextMatch::Equals, "You and your friend got 15 coins", 5));
  d.Ok(d.drive.WaitText("CoinText", TextMatch::Equals, "65", 5));  // through the balance listener
  d.Ok(d.drive.Click("LogOUT"));
  d.Ok(d.drive.WaitScene(kSignInSceneIndex, 5));
  d.Ok(d.drive.WaitActive("LoginButton", true, 5));
  EXPECT_TRUE(d.save().Keys().empty());
}

TEST_F(SceneFlowTest, WrongPasswordOnTheFormAndBoardEntryFromTheMenu) {
  MakeEmailPlayer("p@b.com");
  SceneDevice d(server, DeviceDir("a"));
  d.Ok(d.drive.Type("emailLoginField", "p@b.com"));
  d.Ok(d.drive.Type("passwordLoginField", "nottheone"));
  d.Ok(d.drive.Type("passwordLoginVerifyField", "nottheone"));
  d.Ok(d.drive.Click("LoginButton"));
  d.Ok(d.drive.WaitText("warningLoginText", TextMatch::Equals, "Wrong Password", 5));
  d.Ok(d.drive.Type("passwordLoginField", "secret123"));
  d.Ok(d.drive.Type("passwordLoginVerifyField", "secret123"));
  d.Ok(d.drive.Click("LoginButton"));
  d.Ok(d.drive.WaitScene(kMainMenuSceneIndex, 5));
  d.Ok(d.drive.Click("PlayComputer"));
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
  EXPECT_FALSE(covered.ok);
  EXPECT_NE(covered.message.find("covered by"), std::string::npos) << covered.message;
  d.drive.PressKey(Key::Escape);
  d.Ok(d.drive.CheckActive("UpdateWindow", false));
  d.drive.PressKey(Key::Escape);  // nothing left to close: the form stays
  d.Ok(d.drive.CheckActive("LoginPanel", true));

  // Enter on the form presses its sign-in button: an empty password is refused by it.
  d.Ok(d.drive.Click("emailLoginField"));
  d.drive.PressKey(Key::Return);
  d.Ok(d.drive.WaitText("warningLoginText", TextMatch::Equals, "Missing Username or password", 2));
}

}  // namespace
}  // namespace khela
