/*
 * Plays the game's own ads on a device against the in-process server, from loading to the coins on
 * the account. The fixture installs the ad service on the server, and a test device signs in and
 * registers the client's ad service with its engine; the account therefore has to exist before the
 * device is built. A test initialises, loads and shows a unit, then moves the device's frames and
 * the server's clock together and compares what the client reports with the balance the server
 * stores. Later tests put the button, banner and initialiser components on top of the same
 * service, and the last one runs the interstitial component on a bare engine.
 */
#include "platform/client/ads/house_ad_service.h"

#include "accounts/accounts_fixture.h"
#include "ads/ads_initializer.h"
#include "ads/banner_ad.h"
#include "ads/interstitial.h"
#include "ads/rewarded_ads.h"
#include "platform/client/ads/house_ad_player.h"
#include "platform/ui/button.h"
#include "platform/ui/image_widget.h"
#include "server/ads/ad_service.h"
#include "wallet/free_coin_animation.h"

namespace khela {
namespace {

class HouseAdsTest : public AccountsTest {
 protected:
  HouseAdsTest() {
    ads::AdConfig config;
    // Short enough to play through frame by frame; the countdown and the watched times in the
    // tests below are counted from these 3 seconds.
    config.rewarded_ms = 3000;
    ads::InstallAdService(server.core(), config);
  }
  // A signed-in device whose GameServices carry a HouseAdService.
  struct AdDevice : Device {
    AdDevice(TestServer& server, const std::string& dir, const std::string& email) : Device(server, dir) {
      // Uses the password that MakeEmailPlayer's accounts have.
      Await(connection->SignInWithEmail(email, "secret123"));
      service = std::make_unique<HouseAdService>(*engine, *connection);
      engine->Get<GameServices>().ads = service.get();
    }
    // The service was built on the engine and connection of the Device base, so it goes while both
    // still exist.
    ~AdDevice() { service.reset(); }
    // False means either a reported failure, with its text left in `why`, or no answer before the
    // wait gave up, in which case `why` is unchanged.
    bool Init() {
      bool done = false, ok = false;
      service->Initialize("5012345", true, true, {[&] { done = ok = true; }, [&](AdInitError, const std::string& m) {
                                                     done = true;
                                                     why = m;
                                                   }});
      RunUntil([&] { return done; });
      return ok;
    }
    // Loads `unit` and waits until it is ready.
    bool LoadAndWait(const std::string& unit) {
      // No failure callback is given, so a load that fails shows up as a wait that runs out and
      // returns false.
      bool loaded = false;
      service->Load(unit, {[&](const std::string&) { loaded = true; }, {}});
      return RunUntil([&] { return loaded; });
    }
    // Shows `unit` and waits until its player plays; `out` gets the outcome later.
    struct Outcome {
      // The show callback writes here through a reference after ShowAndWaitPlaying has returned,
      // so the caller must keep its Outcome alive until the ad has ended.
      AdShowCompletion how = AdShowCompletion::Unknown;
      bool done = false;
    };
    bool ShowAndWaitPlaying(const std::string& unit, Outcome& out) {
      AdShowCallbacks show;
      show.complete = [&out](const std::string&, AdShowCompletion c) {
        out.how = c;
        out.done = true;
      };
      service->Show(unit, show);
      // There is no player before the first show, so the pointer is tested before it is asked
      // whether it plays.
      return RunUntil([&] { return service->player() && service->player()->playing(); });
    }
    std::unique_ptr<HouseAdService> service;
    std::string why;
  };
  // Returns the stored JSON value with its type: a new player's balance is the text "50", and
  // after a payment it is a number. The tests compare with a string or an integer accordingly.
  nlohmann::json Coin(const std::string& id) { return server.OperatorGet("users/" + id + "/CoinData"); }
  // Runs frames of the device while the server's clock moves with them (a little
  // ahead, as the server's view began before the device started counting).
  void Watch(AdDevice& d, double seconds) {
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number loses none.
    // For 1.5 seconds this gives 90 frames, and at 17 ms each the server moves 1530 ms.
    int frames = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < frames; ++i) {
      server.AdvanceMs(17);
      d.Frames(1);
    }
  }
};

TEST_F(HouseAdsTest, RewardedAdWatchedWholePaysTheServersDrawOnce) {
  std::string id = MakeEmailPlayer("a@b.com");
  AdDevice d(server, DeviceDir("A"), "a@b.com");
  ASSERT_TRUE(d.Init());
  bool loaded = false;
  d.service->Load(ads::kRewardedUnit, {[&](const std::string&) { loaded = true; }, {}});
  EXPECT_FALSE(loaded);  // never inside the call
  ASSERT_TRUE(d.RunUntil([&] { return loaded; }));
  EXPECT_TRUE(d.service->IsReady(ads::kRewardedUnit));

  std::vector<std::string> seen;
  AdShowCallbacks show;
  show.started = [&](const std::string&) { seen.push_back("started"); };
  show.complete = [&](const std::string&, AdShowCompletion c) { seen.push_back(ToString(c)); };
  d.service->Show(ads::kRewardedUnit, show);
  ASSERT_TRUE(d.RunUntil([&] { return d.service->player() && d.service->player()->playing(); }));
  // Showing uses up the loaded ad; another show needs another load.
  EXPECT_FALSE(d.service->IsReady(ads::kRewardedUnit));
  EXPECT_EQ(d.Label("HouseAdCountdown"), "Reward in 3 s");
  Watch(d, 1.5);
  // Half of the 3 seconds is left, and the label rounds 1.5 up to 2.
  EXPECT_EQ(d.Label("HouseAdCountdown"), "Reward in 2 s");
  EXPECT_EQ(Coin(id), "50");  // nothing before the end
  // Together with the 1.5 seconds before, this makes 3.5 and passes the end of the ad.
  Watch(d, 2.0);
  ASSERT_TRUE(d.RunUntil([&] { return seen.size() == 2; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"started", "COMPLETED"}));
  std::int32_t reward = d.service->LastReward(ads::kRewardedUnit);
  // The server draws the amount, so the test can fix only its range and then check that the
  // client's figure is what was added to the balance.
  EXPECT_GE(reward, 1);
  EXPECT_LE(reward, 5);
  EXPECT_EQ(Coin(id), 50 + reward);
  EXPECT_FALSE(d.service->player()->playing());
  EXPECT_EQ(d.Find("HouseAd"), nullptr);  // the overlay is gone
}

TEST_F(HouseAdsTest, ClosingARewardedAdEarlyPaysNothing) {
  std::string id = MakeEmailPlayer("a@b.com");
  AdDevice d(server, DeviceDir("A"), "a@b.com");
  ASSERT_TRUE(d.Init());
  ASSERT_TRUE(d.LoadAndWait(ads::kRewardedUnit));
  AdDevice::Outcome outcome;
  ASSERT_TRUE(d.ShowAndWaitPlaying(ads::kRewardedUnit, outcome));
  Watch(d, 1.0);
  // Unlike the interstitial, a rewarded ad can be closed at any moment tried here, one second in;
  // the price is the reward.
  d.service->player()->Skip();
  ASSERT_TRUE(d.RunUntil([&] { return outcome.done; }));
  EXPECT_EQ(outcome.how, AdShowCompletion::Skipped);
  EXPECT_EQ(d.service->LastReward(ads::kRewardedUnit), 0);
  EXPECT_EQ(Coin(id), "50");
}

TEST_F(HouseAdsTest, InterstitialSkipsOnlyAfterFiveSecondsAndPaysNothing) {
  std::string id = MakeEmailPlayer("a@b.com");
  AdDevice d(server, DeviceDir("A"), "a@b.com");
  ASSERT_TRUE(d.Init());
  ASSERT_TRUE(d.LoadAndWait(ads::kInterstitialAndroidUnit));
  AdDevice::Outcome outcome;
  ASSERT_TRUE(d.ShowAndWaitPlaying(ads::kInterstitialAndroidUnit, outcome));
  // One of the five seconds is left, which the label shows as "Skip in 1".
  Watch(d, 4.0);
  EXPECT_EQ(d.Label("HouseAdSkipText"), "Skip in 1");
  EXPECT_FALSE(d.Get<Button>("HouseAdSkip")->interactable);
  // Skip is called on the player itself, past the disabled button, so the player has to keep the
  // time limit too.
  d.service->player()->Skip();  // too early: ignored
  EXPECT_TRUE(d.service->player()->playing());
  // 4.0 + 1.1 = 5.1 seconds, just past the limit.
  Watch(d, 1.1);
  EXPECT_EQ(d.Label("HouseAdSkipText"), "Skip");
  d.service->player()->Skip();
  ASSERT_TRUE(d.RunUntil([&] { return outcome.done; }));
  EXPECT_EQ(outcome.how, AdShowCompletion::Skipped);
  EXPECT_EQ(Coin(id), "50");
}

// The banner's key (A) acts only when no field is being typed into: an "a" typed into
// a menu field stays in the field.
TEST_F(HouseAdsTest, TheBannerKeyIsTheFieldsWhileAFieldIsTypedInto) {
  MakeEmailPlayer("a@b.com");
  AdDevice d(server, DeviceDir("A"), "a@b.com");
  ASSERT_TRUE(d.Init());
  GameObject& screen = d.engine->CreateObject("Screen");
  screen.AddComponent<Canvas>();
  InputField& field = AddField(*d.engine, screen, "ReferralCode");
  d.engine->CreateObject("BannerAd").AddComponent<BannerAd>();
  d.Frames(2);
  // A key press and the text it produces are separate inputs, so typing feeds both in the same
  // frame. The key is released afterwards so that the next call counts as a new press.
  auto pressA = [&](bool typed) {
    d.engine->input().FeedKeyDown(Key::A);
    if (typed) d.engine->input().FeedText("a");
    d.Frames(1);
    d.engine->input().FeedKeyUp(Key::A);
  };
  field.ActivateInputField();
  pressA(true);
  // This wait is meant to run out: 120 is its limit, and the banner must not appear within it.
  EXPECT_FALSE(d.RunUntil([&] { return d.service->banner() != nullptr; }, 120));
  EXPECT_EQ(field.text(), "a");
  field.DeactivateInputField();
  // No text is fed this time, so the field keeps the single "a" from before while the key brings
  // up the banner.
  pressA(false);
  EXPECT_TRUE(d.RunUntil([&] { return d.service->banner() && d.service->banner()->activeInHierarchy(); }, 120));
  EXPECT_EQ(field.text(), "a");
}

// The banner strip is the game's own dark strip whatever creative it carries (its colour
// marks only the accent), so the bottom of a screen looks the same on every device.
TEST_F(HouseAdsTest, TheBannerStripKeepsOneColourForEveryCreative) {
  MakeEmailPlayer("a@b.com");
  AdDevice d(server, DeviceDir("A"), "a@b.com");
  ASSERT_TRUE(d.Init());
  std::vector<Color> strips, accents;
  // Loads and shows afresh in each round, adding one strip and one accent colour, so index i in
  // both lists belongs to the same show.
  for (int i = 0; i < 8; ++i) {
    bool loaded = false;
    d.service->LoadBanner(wire::ads::kBannerUnit, {[&] { loaded = true; }, {}});
    ASSERT_TRUE(d.RunUntil([&] { return loaded; }));
    d.service->ShowBanner(wire::ads::kBannerUnit);
    ASSERT_TRUE(d.RunUntil([&] { return d.service->banner() && d.service->banner()->activeInHierarchy(); }));
    Transform& banner = d.service->banner()->transform();
    strips.push_back(banner.Find("HouseBannerStrip")->gameObject().GetComponent<ImageWidget>()->color);
    accents.push_back(banner.Find("HouseBannerStrip/HouseBannerAccent")->gameObject().GetComponent<ImageWidget>()->color);
  }
  // The strips are compared with the first one. The accent must differ from its own strip, or it
  // could not be seen.
  for (size_t i = 0; i < strips.size(); ++i) {
    EXPECT_EQ(strips[i], strips[0]) << "show " << i;
    EXPECT_NE(accents[i], strips[i]) << "show " << i;
  }
}

TEST_F(HouseAdsTest, FailuresReportThemselvesAndShowNothing) {
  MakeEmailPlayer("a@b.com");
  AdDevice d(server, DeviceDir("A"), "a@b.com");
  struct Seen {
    bool done = false;
    std::string text;
  };
  // Before initialisation.
  Seen load, show;
  // Both failure callbacks write the error name and message into `load` or `show`; each is reset
  // before it is used again, so an old answer cannot end a new wait.
  AdLoadCallbacks failed_load{{}, [&](const std::string&, AdLoadError e, const std::string& m) {
                                load = {true, std::string(ToString(e)) + " - " + m};
                              }};
  d.service->Load(ads::kRewardedUnit, failed_load);
  AdShowCallbacks sc;
  sc.failed = [&](const std::string&, AdShowError e, const std::string& m) {
    show = {true, std::string(ToString(e)) + " - " + m};
  };
  d.service->Show(ads::kRewardedUnit, sc);
  ASSERT_TRUE(d.RunUntil([&] { return load.done && show.done; }));
  EXPECT_EQ(load.text, "INITIALIZE_FAILED - The ad service is not initialised");
  EXPECT_EQ(show.text, "NOT_INITIALIZED - The ad service is not initialised");
  ASSERT_TRUE(d.Init());
  // Shown without a load; an unknown unit.
  show = {};
  // Initialised now, but nothing is loaded, so the error changes from NOT_INITIALIZED to
  // NOT_READY.
  d.service->Show(ads::kRewardedUnit, sc);
  ASSERT_TRUE(d.RunUntil([&] { return show.done; }));
  EXPECT_EQ(show.text, "NOT_READY - No ad is loaded for Rewarded_Android");
  load = {};
  d.service->Load("Nope", failed_load);
  ASSERT_TRUE(d.RunUntil([&] { return load.done; }));
  EXPECT_EQ(load.text, "INVALID_ARGUMENT - No ad unit named Nope");
  // The server goes away: the load fails with the reason and nothing is drawn.
  server.SetRefusing(true);
  // Refusal is switched on before the link is closed, so the client cannot reconnect in between.
  d.link->Close();
  d.Frames(2);
  load = {};
  d.service->Load(ads::kRewardedUnit, failed_load);
  ASSERT_TRUE(d.RunUntil([&] { return load.done; }));
  // rfind with position 0 tests for a prefix; what follows it in the message is left open.
  EXPECT_EQ(load.text.rfind("TIMEOUT - The ad server cannot be reached", 0), 0u) << load.text;
  EXPECT_FALSE(d.service->IsReady(ads::kRewardedUnit));
  // None of the shows in this test got as far as creating a player.
  EXPECT_EQ(d.service->player(), nullptr);
}

TEST_F(HouseAdsTest, RewardedUnitPaysThroughItsButtonAndPopUp) {
  std::string id = MakeEmailPlayer("a@b.com");
  AdDevice d(server, DeviceDir("A"), "a@b.com");
  ASSERT_TRUE(d.Init());
  GameObject& root = d.engine->CreateObject("Menu");
  root.AddComponent<Canvas>();
  GameObject& buttonObject = d.engine->CreateObject("RewardedAd", root);
  Button& button = buttonObject.AddComponent<Button>();
  GameObject& container = d.engine->CreateObject("Container", root);
  GameObject& rewardedObject = d.engine->CreateObject("RewardedAds");
  // The object stays inactive while its fields are set, so the component becomes active with the
  // button, pop-up builder and container in place.
  rewardedObject.SetActive(false);
  RewardedAds& rewarded = rewardedObject.AddComponent<RewardedAds>();
  rewarded._showAdButton = &button;
  // Builds the pop-up in code: the animation gets its text label here, and the test later reads
  // the paid amount from that label.
  rewarded.CoinSpin = [](Engine& e, GameObject& parent) -> GameObject& {
    GameObject& popUp = e.CreateObject("CoinSpin", parent);
    FreeCoinAnimation& anim = popUp.AddComponent<FreeCoinAnimation>();
    anim.Coin = &e.CreateObject("CoinSpinText", popUp).AddComponent<Text>();
    return popUp;
  };
  rewarded.Container = &container;
  rewardedObject.SetActive(true);
  // The button is off until an ad is ready, so a press cannot ask for one that is not there.
  EXPECT_FALSE(button.interactable);
  rewarded.LoadAd();
  ASSERT_TRUE(d.RunUntil([&] { return button.interactable; }));
  // Loading again while an ad is ready: the button stays ready, no new request.
  size_t sent = d.Sent();
  rewarded.LoadAd();
  // The same count of sent messages shows that the second call was answered from the ad already
  // loaded.
  EXPECT_EQ(d.Sent(), sent);
  EXPECT_TRUE(button.interactable);

  button.onClick.Raise();
  // Switched off at once by the press, before the player has started, so a second press cannot ask
  // for the same ad again.
  EXPECT_FALSE(button.interactable);
  ASSERT_TRUE(d.RunUntil([&] { return d.service->player() && d.service->player()->playing(); }));
  // 3.2 seconds take the 3 second ad past its end.
  Watch(d, 3.2);
  ASSERT_TRUE(d.RunUntil([&] { return d.service->LastReward(ads::kRewardedUnit) > 0; }));
  std::int32_t paid = d.service->LastReward(ads::kRewardedUnit);
  EXPECT_EQ(d.Find("CoinSpin"), nullptr);  // the pop-up waits 2 s
  Watch(d, 2.1);
  ASSERT_NE(d.Find("CoinSpin"), nullptr);
  EXPECT_EQ(d.Label("CoinSpinText"), std::to_string(paid));
  EXPECT_EQ(rewarded.i, paid);
  EXPECT_EQ(Coin(id), 50 + paid);
  ASSERT_TRUE(d.RunUntil([&] { return button.interactable; }));  // the next ad is loaded
}

TEST_F(HouseAdsTest, AMenuBuiltAgainWhileAnAdIsLoadedShowsItThroughItsButton) {
  MakeEmailPlayer("a@b.com");
  AdDevice d(server, DeviceDir("A"), "a@b.com");
  ASSERT_TRUE(d.Init());
  // The shell's button outlives the menu; each menu brings its own rewarded unit.
  GameObject& root = d.engine->CreateObject("Shell");
  root.AddComponent<Canvas>();
  Button& button = d.engine->CreateObject("RewardedAd", root).AddComponent<Button>();
  // Wires the shared button while the object is inactive, as a menu being built would, and then
  // switches the unit on.
  auto menuUnit = [&]() -> RewardedAds& {
    GameObject& object = d.engine->CreateObject("RewardedAds");
    object.SetActive(false);
    RewardedAds& unit = object.AddComponent<RewardedAds>();
    unit._showAdButton = &button;
    object.SetActive(true);
    return unit;
  };
  RewardedAds& first = menuUnit();
  first.LoadAd();
  ASSERT_TRUE(d.RunUntil([&] { return button.interactable; }));
  // Off to a match and back: the first menu's unit goes, the loaded ad stays.
  d.engine->Destroy(first.gameObject());
  d.Frames(2);
  // The loaded ad belongs to the service and not to the unit that asked for it, so it outlives the
  // first menu.
  ASSERT_TRUE(d.service->IsReady(ads::kRewardedUnit));
  RewardedAds& second = menuUnit();
  // The new unit has to find the ad that is already loaded and switch the button on; without that
  // the button would stay dead after a match.
  second.LoadAd();
  ASSERT_TRUE(d.RunUntil([&] { return button.interactable; }));
  button.onClick.Raise();
  EXPECT_FALSE(button.interactable);
  EXPECT_TRUE(d.RunUntil([&] { return d.service->player() && d.service->player()->playing(); }));
}

TEST_F(HouseAdsTest, InitialisationRetriesEverySecondWithTheReasonUntilTheServerIsBack) {
  MakeEmailPlayer("a@b.com");
  AdDevice d(server, DeviceDir("A"), "a@b.com");
  // Set before the link closes and before the initialiser exists, so its first attempt already
  // fails.
  server.SetRefusing(true);
  d.link->Close();
  d.Frames(2);
  GameObject& units = d.engine->CreateObject("Units");
  GameObject& rewardedObject = d.engine->CreateObject("RewardedAds");
  RewardedAds& rewarded = rewardedObject.AddComponent<RewardedAds>();
  GameObject& initObject = d.engine->CreateObject("AdsInitializer");
  // Kept inactive until the log label and the rewarded unit are set, since activation is what
  // starts the attempts.
  initObject.SetActive(false);
  AdsInitializer& init = initObject.AddComponent<AdsInitializer>();
  init._Log = &units.AddComponent<Text>();
  init.rewardedAds = &rewarded;
  initObject.SetActive(true);
  ASSERT_TRUE(d.RunUntil([&] { return !init._Log->text.empty(); }));
  EXPECT_EQ(init._Log->text.rfind("Ad service failed: INTERNAL_ERROR - The ad server cannot be reached", 0), 0u)
      << init._Log->text;
  // 180 frames are three seconds. The range below leaves room for the attempt made before them and
  // for one at the edge.
  d.Frames(60 * 3);
  EXPECT_GE(init.attempts(), 3);
  EXPECT_LE(init.attempts(), 5);  // about one a second, not one a frame
  server.SetRefusing(false);
  // A far longer limit than the other waits name, as the link has to come back before an attempt
  // can succeed.
  ASSERT_TRUE(d.RunUntil([&] { return init._Log->text == "Ad service ready"; }, 60 * 40));
  // The test never calls LoadAd itself: the initialiser starts the load on the unit it was given
  // once the service is ready.
  ASSERT_TRUE(d.RunUntil([&] { return d.service->IsReady(ads::kRewardedUnit); }));
}

TEST_F(HouseAdsTest, AFreshAdWaitsWhileWatingIsSet) {
  MakeEmailPlayer("a@b.com");
  AdDevice d(server, DeviceDir("A"), "a@b.com");
  ASSERT_TRUE(d.Init());
  GameObject& root = d.engine->CreateObject("Menu");
  root.AddComponent<Canvas>();
  Button& button = d.engine->CreateObject("RewardedAd", root).AddComponent<Button>();
  GameObject& rewardedObject = d.engine->CreateObject("RewardedAds");
  rewardedObject.SetActive(false);
  RewardedAds& rewarded = rewardedObject.AddComponent<RewardedAds>();
  rewarded._showAdButton = &button;
  // Set before activation and before the load, so the flag already holds when the ad arrives.
  rewarded.Wating = true;
  rewardedObject.SetActive(true);
  rewarded.LoadAd();
  // Waits on the service and not on the button, which proves that the ad is there and that the
  // flag alone keeps the button off.
  ASSERT_TRUE(d.RunUntil([&] { return d.service->IsReady(ads::kRewardedUnit); }));
  d.Frames(30);
  EXPECT_FALSE(button.interactable);
  // Lifts the hold, and the ad that has been waiting turns the button on within a frame, without
  // another load.
  rewarded.Wait();
  d.Frames(1);
  EXPECT_TRUE(button.interactable);
}

TEST(InterstitialTest, TheUnitFollowsThePlatform) {
  struct Case { bool iPhone; const char* unit; };
  const Case cases[] = {{true, "Interstitial_iOS"}, {false, "Interstitial_Android"}};
  // Each row gets its own engine, because the component keeps one instance per engine and a second
  // row would otherwise lose its unit.
  for (const Case& c : cases) {
    Engine e;
    GameObject& o = e.CreateObject("Interstitial");
    // The platform flag has to be set before activation, which is when the unit id is chosen from
    // it.
    o.SetActive(false);
    Interstitial& unit = o.AddComponent<Interstitial>();
    unit.runningOnIPhone = c.iPhone;
    o.SetActive(true);
    EXPECT_EQ(unit._adUnitId, c.unit);
    // A second unit removes its object; the first stays the instance.
    GameObject& again = e.CreateObject("Interstitial");
    again.AddComponent<Interstitial>();
    // The second object's removal is checked after this tick, so that the engine has had a frame
    // to carry it out.
    e.Tick(1.0 / 60.0);
    EXPECT_EQ(Interstitial::Instance(e), &unit);
    EXPECT_EQ(e.FindComponents<Interstitial>(true).size(), 1u);
  }
}

}  // namespace
}  // namespace khela
