/*
 * Drives the main menu against a test server through MenuDevice, a simulated client whose scene 1
 * builds the menu objects. A test creates a player on the server, calls Open to sign in and load
 * the menu, then runs frames until the asynchronous replies show in labels, textures or saved
 * files. Some tests use a second device on the same server to change the first player's balance
 * from outside. The balance display outlives scene changes, so the sign-out tests can still read
 * it after the menu is gone.
 */
#include <filesystem>
#include <fstream>

#include "accounts/log_out.h"
#include "accounts/main_menu_manager.h"
#include "accounts/profile.h"
#include "accounts/referral.h"
#include "accounts/upload_profile_pic.h"
#include "accounts_fixture.h"
#include "platform/media/png.h"
#include "platform/lang/language.h"
#include "platform/storage/settings.h"
#include "platform/ui/raw_image.h"
#include "server/files/file_store.h"

namespace khela {
namespace {

// The scene builder captures this and refills the pointers on each load of scene 1. They are null
// before Open, and after a reload they refer to the new objects, so a pointer copied earlier must
// not be used.
struct MenuDevice : Device {
  MenuDevice(TestServer& server, const std::string& dir) : Device(server, dir) {
    engine->RegisterScene(0, "SignIn", [](Engine& e) { e.CreateObject("SignInMarker"); });
    engine->RegisterScene(1, "MainMenu", [this](Engine& e) {
      // The display is added only when none exists, because the one from an earlier load survives
      // the scene change.
      if (!PrivateData::Instance(e)) AddBalanceDisplay(e);
      GameObject& canvas = e.CreateObject("Canvas");
      canvas.AddComponent<Canvas>();
      // Kept across scenes, so a plain scene change would not remove it. The sign-out test relies
      // on this when it checks that the object is gone.
      e.CreateObject("CanvasAll").KeepAcrossScenes();
      GameObject& add = e.CreateObject("ADDprofilePic", canvas);
      // Starts hidden, and Find does not return hidden objects, so a non-null Find means that the
      // menu has put up the prompt.
      add.SetActive(false);
      menu = &e.CreateObject("MainMenuManager").AddComponent<MainMenuManager>();
      menu->ADDprofilePic = &add;
      menu->rawImage = &e.CreateObject("rawImage", canvas).AddComponent<RawImage>();
      GameObject& uploading = e.CreateObject("lOADING", canvas);
      uploading.SetActive(false);
      menu->lOADING = &uploading;
      menu->picturePicker = &e.CreateObject("Picker").AddComponent<UploadProfilePic>();
      profile = &e.CreateObject("Profile").AddComponent<Profile>();
      profile->PlayerName = &AddLabel(e, canvas, "PlayerName");
      profile->PhoneNumber = &AddLabel(e, canvas, "PhoneNumber");
      logOut = &e.CreateObject("LogOut").AddComponent<LogOut>();
      referral = &e.CreateObject("Referral").AddComponent<Referral>();
      referral->ReferralCode = &AddField(e, canvas, "ReferralCode");
      referral->ReferralMessage = &AddLabel(e, canvas, "ReferralMessage");
    });
  }
  // Signs in on the connection (as scene 0 would have), keeps the id, opens the menu.
  void Open(const std::string& email, const std::string& id) {
    ASSERT_TRUE(Await(connection->SignInWithEmail(email, "secret123")));
    // The id is saved before the scene loads, so it is already in place when the menu's components
    // start.
    save().SetString("PlayerID", id);
    engine->LoadSceneNow(1);
    Frames(3);
  }
  // -999 means that there is no display at all, which keeps that case apart from the 0 of a
  // display that has been cleared.
  int32_t Coin() const { return PrivateData::Instance(*engine) ? PrivateData::Instance(*engine)->Coin() : -999; }
  MainMenuManager* menu = nullptr;
  Profile* profile = nullptr;
  LogOut* logOut = nullptr;
  Referral* referral = nullptr;
};

class MainMenuTest : public AccountsTest {};

TEST_F(MainMenuTest, BalanceListenerFollowsAChangeMadeByAnotherClient) {
  std::string a = MakeEmailPlayer("a@b.com");
  std::string b = MakeEmailPlayer("b@b.com");
  MenuDevice devA(server, DeviceDir("A"));
  devA.Open("a@b.com", a);
  // Waiting for the starting balance of 50 makes sure that A's listener has delivered once before
  // B acts.
  ASSERT_TRUE(devA.RunUntil([&] { return devA.Coin() == 50; }));
  // B claims A's code on another device: A's display follows the server's payment.
  MenuDevice devB(server, DeviceDir("B"));
  devB.Open("b@b.com", b);
  devB.Type("ReferralCode", a);
  devB.referral->GetCoin();
  ASSERT_TRUE(devB.RunUntil([&] { return devB.Label("ReferralMessage") == "You and your friend got 15 coins"; }));
  // A only runs frames here, so 50 + 15 = 65 can reach its display only from the server.
  ASSERT_TRUE(devA.RunUntil([&] { return devA.Coin() == 65; }));
  EXPECT_EQ(PrivateData::Instance(*devA.engine)->CoinText->text, "65");
}

TEST_F(MainMenuTest, GiftShowsTheStoredBalanceAndWritesNothing) {
  std::string a = MakeEmailPlayer("a@b.com");
  server.OperatorSet("users/" + a + "/CoinData", 100);
  MenuDevice d(server, DeviceDir("A"));
  d.Open("a@b.com", a);
  ASSERT_TRUE(d.RunUntil([&] { return d.Coin() == 100; }));
  // The display has fallen behind the stored balance.
  PrivateData::Instance(*d.engine)->SetCoin(7);
  // The display holds 7 and the server 100, which keeps the outcomes apart: 10 would mean 3 was
  // added on the device, 103 that it was added to the stored balance, and 100 that the stored
  // value was shown again.
  d.menu->StartRoutine(d.menu->GiveCoin(3));
  EXPECT_EQ(d.Coin(), 7);  // nothing added on the device itself
  ASSERT_TRUE(d.RunUntil([&] { return d.Coin() == 100; }));
  EXPECT_EQ(PrivateData::Instance(*d.engine)->CoinText->text, "100");
  EXPECT_EQ(server.OperatorGet("users/" + a + "/CoinData"), 100);
}

TEST_F(MainMenuTest, ProfileLabelsAndTheirRetry) {
  std::string a = MakeEmailPlayer("a@b.com");
  MenuDevice d(server, DeviceDir("A"));
  d.save().SetString("PhoneNumber", "0171");
  d.Open("a@b.com", a);
  EXPECT_EQ(d.Label("PlayerName"), "");
  EXPECT_EQ(d.Label("PhoneNumber"), "Phone Number: 0171");
  // The name is missing when the menu opens, so its label stays empty. Saving it now and running
  // one frame shows that the label is tried again without a reload.
  d.save().SetString("PlayerName", "Rana");
  d.Frames(1);
  EXPECT_EQ(d.Label("PlayerName"), "Player Name: Rana");
}

TEST_F(MainMenuTest, PictureFromTheLocalFileElseFetchedForTheNextVisitElsePrompt) {
  std::string a = MakeEmailPlayer("a@b.com");
  {
    // This device has no local picture and the server holds none either, so both sources fail and
    // the prompt appears.
    MenuDevice d(server, DeviceDir("none"));
    d.Open("a@b.com", a);
    ASSERT_TRUE(d.RunUntil([&] { return d.Find("ADDprofilePic") != nullptr; }));
    EXPECT_EQ(d.menu->rawImage->texture, nullptr);
  }
  // A picture in the file store: fetched into the local file, shown on the next visit.
  Image picture(4, 4, Color::RGB8(10, 200, 30));
  std::vector<uint8_t> png = EncodePng(picture);
  MenuDevice d(server, DeviceDir("A"));
  // The upload goes through the player's own connection, so this sign-in has to come before the
  // one inside Open.
  ASSERT_TRUE(d.Await(d.connection->SignInWithEmail("a@b.com", "secret123")));
  ASSERT_TRUE(d.Await(d.connection->Upload(a + "/ProfilePic.png", png, "image/png")));
  std::string fetched;
  // Replaces the download service with one that records the address and hands back the PNG bytes
  // already finished, so no HTTP request is made.
  d.engine->Get<GameServices>().download = [&](const std::string& url, const std::string& file) {
    fetched = url;
    EXPECT_EQ(file, "");  // kept in memory, decoded, then saved through the save store
    auto done = std::make_shared<FinishedDownload>();
    done->bytes = png;
    return done;
  };
  d.Open("a@b.com", a);
  // The saved file marks the end of the fetch. The picture stays unshown during this visit, and
  // the prompt stays hidden because a picture does exist.
  ASSERT_TRUE(d.RunUntil([&] { return d.save().FileExists("Resources/ProfilePic.png"); }));
  EXPECT_NE(fetched.find("/files/" + a + "/ProfilePic.png"), std::string::npos) << fetched;
  EXPECT_EQ(d.menu->rawImage->texture, nullptr);
  EXPECT_EQ(d.Find("ADDprofilePic"), nullptr);
  d.engine->LoadSceneNow(1);
  // Counted after the reload but before its first frames, so the difference covers just what the
  // new menu sends as it starts.
  size_t sent = d.Sent();
  d.Frames(3);
  ASSERT_NE(d.menu->rawImage->texture, nullptr);
  EXPECT_EQ(d.menu->rawImage->texture->width(), 4);
  EXPECT_EQ(d.Sent(), sent + 1);  // only the balance listener: no file request
}

TEST_F(MainMenuTest, NewPictureShowsAtOnceAfterItsUploadAndTheMenuStays) {
  std::string a = MakeEmailPlayer("a@b.com");
  MenuDevice d(server, DeviceDir("A"));
  d.Open("a@b.com", a);
  int started = 0, ended = 0;
  bool loadingDuringUpload = false;
  d.menu->OnUploadingPicStart.Add([&] { ++started; });
  d.menu->OnUploadingPicEnd.Add([&] { ++ended; });
  // The start event fires inside this call, before any picture has been chosen.
  d.menu->PickProfilePic();
  EXPECT_EQ(started, 1);
  TempDir pictures;
  std::vector<uint8_t> png = EncodePng(Image(8, 8, Color::RGB8(1, 2, 3)));
  // The temporary stream closes at the end of this statement, so the file is complete before
  // UsePicture gets its path.
  std::ofstream(pictures.path() / "me.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  d.menu->picturePicker->UsePicture((pictures.path() / "me.png").string());
  // Read before any frame runs, because the indicator is hidden again by the time the upload has
  // ended.
  loadingDuringUpload = d.menu->lOADING->activeSelf();
  ASSERT_TRUE(d.RunUntil([&] { return ended == 1; }));
  EXPECT_TRUE(loadingDuringUpload);
  EXPECT_FALSE(d.menu->lOADING->activeSelf());
  ASSERT_NE(d.menu->rawImage->texture, nullptr);
  // Width 8 is that of the chosen picture, shown without loading the scene again.
  EXPECT_EQ(d.menu->rawImage->texture->width(), 8);
  EXPECT_TRUE(server.core().files().Url(a + "/ProfilePic.png").has_value());
  d.Frames(3);
  EXPECT_EQ(d.scene(), 1);
}

TEST_F(MainMenuTest, SignOutLeavesNothingOfThePlayer) {
  std::string a = MakeEmailPlayer("a@b.com");
  MenuDevice d(server, DeviceDir("A"));
  // The setting and the picture are put in place first, so that sign-out has something to erase in
  // both stores.
  d.engine->Get<Settings>().SetString("UpdateAddress", "http://x");
  d.save().SaveImage("Resources/ProfilePic.png", Image(2, 2, Color::White()));
  d.Open("a@b.com", a);
  // The balance must have reached 50 first, or the 0 expected later could just mean that it never
  // arrived.
  ASSERT_TRUE(d.RunUntil([&] { return d.Coin() == 50; }));
  d.logOut->LogOUT();
  d.Frames(2);
  EXPECT_EQ(d.scene(), 0);
  EXPECT_TRUE(d.save().Keys().empty());
  EXPECT_TRUE(d.engine->Get<Settings>().Keys().empty());
  EXPECT_FALSE(d.save().FileExists("Resources/ProfilePic.png"));
  EXPECT_FALSE(d.connection->CurrentUser().has_value());
  // With the credentials file gone, a later start has no stored session to resume.
  EXPECT_FALSE(std::filesystem::exists(d.connection->credentialsPath()));
  EXPECT_EQ(d.Find("CanvasAll"), nullptr);
  EXPECT_EQ(d.Coin(), 0);  // the display shows nothing of the signed-out player
  // The old player's balance no longer reaches the display.
  std::string b = MakeEmailPlayer("b@b.com");
  MenuDevice other(server, DeviceDir("B"));
  other.Open("b@b.com", b);
  other.Type("ReferralCode", a);
  // The claim raises the old player's balance on the server from 50 to 65. If d were still
  // listening, the frames run below would move its display from 0 to 65.
  other.referral->GetCoin();
  ASSERT_TRUE(other.RunUntil([&] { return other.Label("ReferralMessage") == "You and your friend got 15 coins"; }));
  // The payment leaves the balance stored as text, hence the quoted value.
  EXPECT_EQ(server.OperatorGet("users/" + a + "/CoinData"), "65");
  d.Frames(5);
  EXPECT_EQ(d.Coin(), 0);
}

TEST_F(MainMenuTest, SignOutKeepsTheChosenLanguage) {
  std::string a = MakeEmailPlayer("a@b.com");
  {
    // The inner scope ends this device before another opens the same directory, so the language
    // can come back only from what was saved.
    MenuDevice d(server, DeviceDir("A"));
    d.Open("a@b.com", a);
    ASSERT_TRUE(d.RunUntil([&] { return d.Coin() == 50; }));
    d.engine->Get<Language>().Set(LanguageId::Bangla);
    d.engine->Get<Settings>().SetString("UpdateAddress", "http://x");
    d.logOut->LogOUT();
    d.Frames(2);
    EXPECT_EQ(d.scene(), 0);
    // The sign-in screen comes back in Bangla; of the settings only the language is left.
    EXPECT_EQ(d.engine->Get<Language>().current(), LanguageId::Bangla);
    EXPECT_EQ(d.engine->Get<Settings>().Keys(), std::vector<std::string>{Settings::kLanguageKey});
  }
  // And the next start of the app reads it back.
  MenuDevice again(server, DeviceDir("A"));
  // Restore is called by hand because this device never loads a scene.
  again.engine->Get<Language>().Restore();
  EXPECT_EQ(again.engine->Get<Language>().current(), LanguageId::Bangla);
}

}  // namespace
}  // namespace khela
