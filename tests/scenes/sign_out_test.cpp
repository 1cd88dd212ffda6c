// Sign-out from every screen once its services have loaded (the ad units ready, the room
// joined, the console's lists read): the shell, the screen and the kept objects end in
// whatever order, and nothing touches an object of a scene that already ended. Run
// under AddressSanitizer, a freed object touched after sign-out fails the run.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "accounts/accounts_fixture.h"
#include "accounts/sign_out.h"
#include "ads/rewarded_ads.h"
#include "platform/automation/driver.h"
#include "platform/client/ads/house_ad_player.h"
#include "platform/client/ads/house_ad_service.h"
#include "platform/client/rooms/room_client.h"
#include "platform/ui/button.h"
#include "scenes/admin_scene.h"
#include "scenes/board_scene.h"
#include "scenes/main_menu_scene.h"
#include "scenes/scenes.h"
#include "scenes/sign_in_scene.h"
#include "server/ads/ad_service.h"
#include "server/games/games.h"
#include "server/requests/request_ops.h"
#include "server/rooms/room_service.h"
#include "shell/all_canvas.h"

namespace khela {
namespace {

// A device with every service the app gives its scenes: ads and rooms too.
struct FullDevice : Device {
  FullDevice(TestServer& server, const std::string& dir) : Device(server, dir), server(&server), drive(*engine) {
    ads = std::make_unique<HouseAdService>(*engine, *connection);
    engine->Get<GameServices>().ads = ads.get();
    rooms = std::make_unique<RoomClient>(*engine, *connection, [this] { return connection->CheckDependencies(); });
    RegisterScenes(*engine);
  }
  // The room client and the ad service before the engine they are registered with, as
  // the app's main() ends.
  ~FullDevice() {
    rooms.reset();
    ads.reset();
  }
  void Ok(const DriveResult& r) { EXPECT_TRUE(r.ok) << r.message; }
  bool Active(const char* name) const {
    GameObject* o = Find(name);
    return o && o->activeInHierarchy();
  }
  // The menu's rewarded unit has an ad ready behind its button.
  bool AdsLoaded() const {
    Button* free = Get<Button>("RewardedAd");
    return free && free->interactable;
  }
  bool AdPlaying() const { return ads->player() && ads->player()->playing(); }
  // Frames of the device with the server's clock moving along (a hair ahead), until
  // `done` holds; false after `seconds` (always, without `done`).
  bool Play(double seconds, const std::function<bool()>& done = [] { return false; }) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (done()) return true;
      server->AdvanceMs(17);
      engine->Tick(1.0 / 60.0);
    }
    return done();
  }
  // The menu as a player finds it once the interstitial shown on arrival is over and
  // the rewarded unit has an ad ready.
  bool MenuSettled() {
    Play(1);  // the interstitial asked for on arrival starts
    bool settled = Play(40, [this] { return !AdPlaying() && AdsLoaded(); });
    Play(1);
    return settled;
  }
  TestServer* server;
  Driver drive;
  std::unique_ptr<HouseAdService> ads;
  std::unique_ptr<RoomClient> rooms;
};

class SignOutTest : public AccountsTest {
 protected:
  SignOutTest() {
    ads::AdConfig config;
    config.rewarded_ms = 3000;
    config.interstitial_ms = 3000;
    config.skip_ms = 1000;
    ads::InstallAdService(server.core(), config);
    requests::InstallRequestOps(server.core());
    rooms_ = rooms::RoomService::Install(server.core());
    games_ = games::RegisterGames(rooms_->lobby(), games::GameConfig{});
  }
  // Signs in on the form and waits for the menu with its ads ready.
  void ToMenu(FullDevice& d, const std::string& email) {
    d.engine->LoadSceneNow(kSignInSceneIndex);
    d.Frames(3);
    d.Ok(d.drive.Type("emailLoginField", email));
    d.Ok(d.drive.Type("passwordLoginField", "secret123"));
    d.Ok(d.drive.Type("passwordLoginVerifyField", "secret123"));
    d.Ok(d.drive.Click("LoginButton"));
    d.Ok(d.drive.WaitScene(kMainMenuSceneIndex, 5));
    ASSERT_TRUE(d.MenuSettled()) << "the menu's ads never settled ";
  }
  // After sign-out: the sign-in form, no shell, nothing of the player kept.
  void ExpectSignedOut(FullDevice& d) {
    d.Ok(d.drive.WaitScene(kSignInSceneIndex, 5));
    d.Play(15);  // the ad units' and rooms' late answers arrive into the new scene
    d.Ok(d.drive.CheckActive("LoginButton", true));
    EXPECT_EQ(AllCanvas::Instance(*d.engine), nullptr);
    EXPECT_EQ(d.Find("CanvasAll"), nullptr);
    EXPECT_TRUE(d.save().Keys().empty());
  }
  std::shared_ptr<rooms::RoomService> rooms_;
  std::shared_ptr<games::GameStats> games_;
};

TEST_F(SignOutTest, FromEveryScreenAfterItsServicesLoaded) {
  struct Case {
    const char* screen;
    // Goes from the menu (ads loaded) to the screen and waits for its services.
    std::function<void(SignOutTest&, FullDevice&)> open;
    // Signs out there: the screen's own way, or the engine-wide sign-out.
    std::function<void(FullDevice&)> signOut;
  };
  auto byButton = [](FullDevice& d) {
    d.Ok(d.drive.Click("SettingsButton"));
    d.Ok(d.drive.Click("LogOUT"));
  };
  auto direct = [](FullDevice& d) { SignOutPlayer(*d.engine); };
  auto stay = [](SignOutTest&, FullDevice&) {};
  const Case cases[] = {
      {"menu", stay, byButton},
      // The rewarded ad watched to its end: the payout's pop-up is still to come.
      {"menu with a reward being paid", [](SignOutTest&, FullDevice& d) {
         d.Ok(d.drive.Click("RewardedAd"));
         ASSERT_TRUE(d.Play(5, [&] { return d.AdPlaying(); }));
         ASSERT_TRUE(d.Play(20, [&] { return !d.AdPlaying(); }));
         d.Play(0.5);
       },
       byButton},
      {"menu again after the board", [](SignOutTest&, FullDevice& d) {
         d.Ok(d.drive.Click("PlayComputer"));
         d.Ok(d.drive.Click("BoardSetupPlay"));
         d.Ok(d.drive.WaitScene(kBoardSceneIndex, 5));
         d.Frames(120);
         d.engine->LoadScene(kMainMenuSceneIndex);
         d.Ok(d.drive.WaitScene(kMainMenuSceneIndex, 5));
         ASSERT_TRUE(d.MenuSettled());
       },
       byButton},
      {"board", [](SignOutTest&, FullDevice& d) {
         d.Ok(d.drive.Click("PlayComputer"));
         d.Ok(d.drive.Click("BoardSetupPlay"));
         d.Ok(d.drive.WaitScene(kBoardSceneIndex, 5));
         d.Frames(120);
       },
       direct},
      {"duel while searching", [](SignOutTest&, FullDevice& d) {
         d.Ok(d.drive.Click("PublicMatch"));
         ASSERT_TRUE(d.RunUntil([&] { return d.rooms->InRoom(); }, 600));
         d.Frames(60);
       },
       direct},
      {"admin console", [](SignOutTest&, FullDevice& d) {
         d.Ok(d.drive.Click("SettingsButton"));
         d.Ok(d.drive.Click("AdminConsole"));
         d.Ok(d.drive.WaitScene(kAdminSceneIndex, 5));
         d.Frames(120);
       },
       direct},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    const std::string email = "p" + std::to_string(n) + "@b.com";
    std::string id = MakeEmailPlayer(email);
    server.OperatorSet("users/" + id + "/CoinData", 1000);
    FullDevice d(server, DeviceDir("device" + std::to_string(n++)));
    ToMenu(d, email);
    c.open(*this, d);
    c.signOut(d);
    ExpectSignedOut(d);
  }
}

// The sign-in screen's own way out: at start-up with a kept sign-in, the player's
// balance could not be read (a record whose balance is no number), and the busy panel
// offers sign-out.
TEST_F(SignOutTest, FromTheSignInPanelWhenTheCoinsCouldNotBeLoaded) {
  std::string id = MakeEmailPlayer("unreadable@b.com");
  server.OperatorSet("users/" + id + "/CoinData", nlohmann::json{{"coins", "many"}});
  {
    Device earlier(server, DeviceDir("device"));
    ASSERT_TRUE(earlier.Await(earlier.connection->SignInWithEmail("unreadable@b.com", "secret123")));
  }
  FullDevice d(server, DeviceDir("device"));
  d.engine->LoadSceneNow(kSignInSceneIndex);
  d.Ok(d.drive.WaitActive("LoadSignOut", true, 10));
  d.Play(2);
  d.Ok(d.drive.Click("LoadSignOut"));
  d.Play(15);
  d.Ok(d.drive.CheckScene(kSignInSceneIndex));
  d.Ok(d.drive.CheckActive("LoginButton", true));
  EXPECT_FALSE(d.connection->CurrentUser().has_value());
}

}  // namespace
}  // namespace khela
