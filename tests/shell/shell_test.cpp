/*
 * Follows the shell across scene loads: when its down bar shows, which ad calls a load causes, how
 * its deposit and withdrawal windows close, and where Back and RestartGame lead. Each registered
 * scene builds its own shell through BuildShell, and first holds the objects of the earliest one,
 * which outlives the later copies. The ad units reach RecordingAds through GameServices, so a test
 * loads a scene, ticks and compares the calls made since the last TakeCalls.
 */
#include "shell/all_canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/banner_ad.h"
#include "ads/interstitial.h"
#include "ads/rewarded_ads.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/log/log.h"
#include "platform/services/ad_service.h"
#include "platform/services/game_services.h"
#include "platform/storage/save_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "shell/game_canvas.h"
#include "support/scratch_dir.h"

namespace khela {
namespace {

// Records what the shell asks of the ad units (the service's side is tested with the
// house ad service itself).
class RecordingAds final : public AdService {
 public:
  // One list for every kind of call, so that a comparison also checks the order between rewarded,
  // interstitial and banner calls.
  std::vector<std::string> calls;
  void Initialize(const std::string&, bool, bool, AdInitCallbacks) override { calls.push_back("init"); }
  bool IsInitialized() const override { return true; }
  // The interstitial's show call is expected all the same, so the unit asks for it without a ready
  // ad.
  bool IsReady(const std::string&) const override { return false; }
  // The callbacks are dropped here and in the other methods: no load or show ever reports success
  // or failure to the units.
  void Load(const std::string& unit, AdLoadCallbacks) override { calls.push_back("load " + unit); }
  void Show(const std::string& unit, AdShowCallbacks) override { calls.push_back("show " + unit); }
  std::int32_t LastReward(const std::string&) const override { return 0; }
  void SetBannerPosition(BannerPosition) override {}
  void LoadBanner(const std::string& unit, BannerLoadCallbacks) override { calls.push_back("banner load " + unit); }
  void ShowBanner(const std::string& unit, BannerShowCallbacks) override { calls.push_back("banner show " + unit); }
  void HideBanner(bool) override { calls.push_back("banner hide"); }
};

struct ShellObjects {
  AllCanvas* shell;
  GameObject* down;
  GameObject* diposit;
  GameObject* withDraw;
  GameObject* lap;
  GameObject* noNetwork;
};

// The shell as each scene carries it: a copy in every scene, the first one kept.
ShellObjects BuildShell(Engine& e) {
  GameObject& root = e.CreateObject("CanvasAll");
  root.AddComponent<Canvas>();
  ShellObjects o;
  o.down = &e.CreateObject("Down", root);
  o.lap = &e.CreateObject("lap", root);
  // Both windows hang under lap, so switching lap off hides them while their own activeSelf flags
  // stay unchanged.
  o.diposit = &e.CreateObject("Diposit", *o.lap);
  o.withDraw = &e.CreateObject("WithDraw", *o.lap);
  o.noNetwork = &e.CreateObject("NoNetwork", root);
  o.noNetwork->SetActive(false);
  o.shell = &root.AddComponent<AllCanvas>();
  o.shell->Down = o.down;
  o.shell->Diposit = o.diposit;
  o.shell->WithDraw = o.withDraw;
  o.shell->lap = o.lap;
  o.shell->NoNetwork = o.noNetwork;
  o.shell->Name = &e.CreateObject("Name", root).AddComponent<Text>();
  o.shell->PlayerID = &e.CreateObject("PlayerID", root).AddComponent<Text>();
  return o;
}

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() : engine(Options()) {
    Log::SetStderr(false);
    // The ad service and the saved names must be in place before any scene loads, since the units
    // and the shell's labels take them from the engine.
    engine.Get<GameServices>().ads = &ads;
    engine.Get<SaveStore>().SetString("PlayerID", "p-1");
    engine.Get<SaveStore>().SetString("PlayerName", "Rana");
    for (int index : {0, 1, 2})
      engine.RegisterScene(index, "S" + std::to_string(index), [this, index](Engine& e) {
        ShellObjects o = BuildShell(e);
        // Only the first scene build fills this. Later shells remove themselves, so pointers to
        // their objects would not last.
        if (!first.shell) first = o;
        GameObject& units = e.CreateObject("Units");
        units.AddComponent<Interstitial>();
        units.AddComponent<BannerAd>();
        // Only scene 1 has this unit, which is why the rewarded load shows up in that scene's
        // calls alone.
        if (index == 1) e.CreateObject("RewardedAds").AddComponent<RewardedAds>();
        GameObject& middle = e.CreateObject("MiddleWindow");
        // The tag is what counts: CloseIap brings back the window tagged ground.
        middle.SetTag("ground");
      });
  }
  ~ShellTest() override { Log::SetStderr(true); }
  EngineOptions Options() {
    EngineOptions o;
    o.dataDir = dir.path().string();
    return o;
  }
  // Ticks twice so that the scene change and the first work of the new objects are done before a
  // test looks.
  void Load(int index) {
    engine.LoadScene(index);
    engine.Tick(1.0 / 60.0);
    engine.Tick(1.0 / 60.0);
  }
  // Empties the list as it hands it over, so the next take sees only newer calls.
  std::vector<std::string> TakeCalls() { return std::exchange(ads.calls, {}); }

  // The engine is built with this directory's path and holds a pointer to ads, so both stay
  // declared before it and are destroyed after it.
  testing::ScratchDir dir;
  RecordingAds ads;
  Engine engine;
  ShellObjects first{};
};

TEST_F(ShellTest, AShellStartingInTheMatchSceneHidesTheDownBarAtOnce) {
  engine.LoadSceneNow(2);
  engine.Tick(1.0 / 60.0);
  EXPECT_FALSE(first.down->activeSelf());
}

TEST_F(ShellTest, SceneLoadsRunTheAdsOfEachScene) {
  engine.LoadSceneNow(0);
  engine.Tick(1.0 / 60.0);
  // Drops the calls of the starting scene, so that the first case sees its own load only.
  TakeCalls();
  struct Case {
    int scene;
    std::vector<std::string> calls;
    bool down;
  };
  // The cases share one engine and run in this order. Scene 1 comes twice to show that its calls
  // belong to every load, and scene 0 turns the down bar off just as the match scene does.
  const Case cases[] = {
      {1, {"load Rewarded_Android", "show Interstitial_Android", "banner hide"}, true},
      {1, {"load Rewarded_Android", "show Interstitial_Android", "banner hide"}, true},  // twice on two loads
      {2, {"banner load Banner_Android"}, false},
      {0, {"banner hide"}, false},
  };
  for (const Case& c : cases) {
    Load(c.scene);
    EXPECT_EQ(TakeCalls(), c.calls) << "scene " << c.scene;
    EXPECT_EQ(first.down->activeSelf(), c.down) << "scene " << c.scene;
  }
}

TEST_F(ShellTest, ASecondShellRemovesItselfAndTheFirstKeepsItsLabelsAndHandler) {
  engine.LoadSceneNow(0);
  engine.Tick(1.0 / 60.0);
  EXPECT_EQ(first.shell->PlayerID->text, "p-1");
  EXPECT_EQ(first.shell->Name->text, "Rana");
  // Changed before the second shell appears: if that copy, or a refresh of the first, wrote the
  // label, it would read Other.
  engine.Get<SaveStore>().SetString("PlayerName", "Other");
  Load(1);
  std::vector<AllCanvas*> shells = engine.FindComponents<AllCanvas>(true);
  ASSERT_EQ(shells.size(), 1u);
  EXPECT_EQ(shells[0], first.shell);
  EXPECT_EQ(AllCanvas::Instance(engine), first.shell);
  EXPECT_EQ(first.shell->Name->text, "Rana");
  // After this the next load must give exactly one set of calls; a handler left behind by the
  // removed copy would add to it.
  TakeCalls();
  Load(1);  // the first shell's handler still runs, once
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"load Rewarded_Android", "show Interstitial_Android", "banner hide"}));
}

TEST_F(ShellTest, CloseIapClosesOneLevelAtATime) {
  engine.LoadSceneNow(1);
  engine.Tick(1.0 / 60.0);
  AllCanvas& s = *first.shell;
  GameObject* middle = engine.FindWithTag("ground");
  ASSERT_NE(middle, nullptr);
  middle->SetActive(false);
  struct Case {
    bool withdrawOpen, depositOpen;
    bool withdrawAfter, depositAfter, lapAfter, middleAfter;
  };
  // In the second row the deposit window's own flag stays true: it disappears because lap, its
  // parent, is switched off.
  const Case cases[] = {
      {true, false, false, true, true, false},   // withdrawal back to deposit
      {false, true, false, true, false, true},   // deposit: lap closes, centre window back
      {false, false, false, false, true, false}, // neither: nothing
  };
  for (const Case& c : cases) {
    // Every window is set anew for each row, so no case depends on how the one before it ended.
    first.withDraw->SetActive(c.withdrawOpen);
    first.diposit->SetActive(c.depositOpen);
    first.lap->SetActive(true);
    middle->SetActive(false);
    s.CloseIap();
    EXPECT_EQ(first.withDraw->activeSelf(), c.withdrawAfter);
    EXPECT_EQ(first.diposit->activeSelf(), c.depositAfter);
    EXPECT_EQ(first.lap->activeSelf(), c.lapAfter);
    EXPECT_EQ(middle->activeSelf(), c.middleAfter);
  }
  // BuildShell never sets Middle, so the shell has found the window by itself.
  EXPECT_EQ(s.Middle.get(), middle);
}

TEST_F(ShellTest, BackOutsideARoomLoadsTheMenuAndNoNetworkShowsWhenTheNetworkGoes) {
  engine.LoadSceneNow(2);
  engine.Tick(1.0 / 60.0);
  first.shell->Back();
  engine.Tick(1.0 / 60.0);
  EXPECT_EQ(engine.activeScene().index, 1);
  // Called in the menu already, this must end in the menu again.
  first.shell->RestartGame();
  engine.Tick(1.0 / 60.0);
  EXPECT_EQ(engine.activeScene().index, 1);
  // Returns to the match scene first, so that the board's Back has a scene to leave.
  Load(2);
  engine.CreateObject("GameCanvas").AddComponent<GameCanvas>().Back();  // the board's own way back
  engine.Tick(1.0 / 60.0);
  EXPECT_EQ(engine.activeScene().index, 1);
  EXPECT_FALSE(first.noNetwork->activeSelf());
  // The shell notices the change on the following tick; no event is sent from here.
  engine.platform().reachable = false;
  engine.Tick(1.0 / 60.0);
  EXPECT_TRUE(first.noNetwork->activeSelf());
  engine.platform().reachable = true;
  engine.Tick(1.0 / 60.0);
  EXPECT_TRUE(first.noNetwork->activeSelf());  // only its own button hides it
}

}  // namespace
}  // namespace khela
