// The shell's own windows are interface layers: the wallet windows (lap with its deposit
// and withdrawal frames) and NoNetwork paint over the screen, keep every press off it,
// and close as the player expects (Escape one wallet level at a time, never NoNetwork).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/layer.h"
#include "platform/ui/rect_transform.h"
#include "scenes/shell_ui.h"
#include "scenes/ui_kit.h"
#include "shell/all_canvas.h"
#include "support/scratch_engine.h"

namespace khela {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct ShellScreen {
  ScratchEngine engine;
  AllCanvas* shell;
  GameObject* ground;  // the centre window CloseIap brings back
  std::vector<std::string> clicks;

  ShellScreen() {
    GameObject& canvas = ui_kit::Screen(engine);
    Button& under = ui_kit::ButtonWith(engine, canvas, "Under", "Under", {0, 0}, [this] { clicks.push_back("Under"); },
                                       {1080, 1920});
    RectTransform::Of(under.gameObject()).Stretch();
    ground = &engine.CreateObject("Centre", canvas);
    ground->SetTag("ground");
    ground->SetActive(false);
    shell = &BuildShell(engine);
    shell->Down->SetActive(false);
    engine.Tick(kFrame);
  }
  void Tap(Vec2 screen) {
    engine.input().FeedPointerPress(screen);
    engine.Tick(kFrame);
    engine.input().FeedPointerRelease(screen);
    engine.Tick(kFrame);
  }
  void Tap(const char* path) {
    GameObject* o = engine.Find(path);
    ASSERT_NE(o, nullptr) << path;
    Tap(RectTransform::Of(*o).ScreenCenter());
  }
  void Escape() {
    engine.input().FeedKeyDown(Key::Escape);
    engine.Tick(kFrame);
    engine.input().FeedKeyUp(Key::Escape);
    engine.Tick(kFrame);
  }
  Layer* Top() { return engine.Get<LayerStack>().Top(); }
  // Opens the wallet layer on a window, as the deposit and withdrawal entries do.
  void OpenWallet(GameObject* window) {
    shell->Diposit->SetActive(window == shell->Diposit);
    shell->WithDraw->SetActive(window == shell->WithDraw);
    shell->lap->SetActive(true);
    engine.Tick(kFrame);
  }
};

TEST(ShellWindowsTest, TheWalletWindowsAreALayerThatClosesOneLevelAtATime) {
  ShellScreen s;
  s.OpenWallet(s.shell->WithDraw);
  ASSERT_NE(s.Top(), nullptr);
  EXPECT_EQ(&s.Top()->gameObject(), s.shell->lap);
  // Presses on the window, and beside it on the dimmed screen, never reach the screen.
  s.Tap(RectTransform::Of(*s.shell->WithDraw).ScreenCenter());
  s.Tap(Vec2{10, 10});
  EXPECT_TRUE(s.clicks.empty());

  s.Escape();  // withdrawal back to deposit
  EXPECT_TRUE(s.shell->lap->activeSelf());
  EXPECT_TRUE(s.shell->Diposit->activeSelf());
  EXPECT_FALSE(s.shell->WithDraw->activeSelf());
  EXPECT_FALSE(s.ground->activeSelf());
  s.Escape();  // deposit closed with lap; the centre window comes back
  EXPECT_FALSE(s.shell->lap->activeSelf());
  EXPECT_TRUE(s.ground->activeSelf());
  EXPECT_EQ(s.Top(), nullptr);
  s.Tap(Vec2{10, 10});
  EXPECT_EQ(s.clicks, std::vector<std::string>{"Under"}) << "the screen takes presses again";
}

TEST(ShellWindowsTest, TheFramesCloseButtonsAndAnEmptyLayerCloseToo) {
  struct Case {
    const char* what;
    bool deposit, withdrawal;
    const char* tap;  // nullptr: Escape
    bool lapOpen, depositShown;
  };
  const Case cases[] = {
      {"deposit's close", true, false, "CanvasAll/lap/Diposit/DipositClose", false, true},
      {"withdrawal's close", false, true, "CanvasAll/lap/WithDraw/WithDrawClose", true, true},
      {"Escape with neither window", false, false, nullptr, false, false},
  };
  for (const Case& c : cases) {
    ShellScreen s;
    s.OpenWallet(c.deposit ? s.shell->Diposit : c.withdrawal ? s.shell->WithDraw : nullptr);
    if (c.tap) s.Tap(c.tap);
    else s.Escape();
    EXPECT_EQ(s.shell->lap->activeSelf(), c.lapOpen) << c.what;
    EXPECT_EQ(s.shell->Diposit->activeSelf(), c.depositShown) << c.what;
    EXPECT_TRUE(s.clicks.empty()) << c.what;
  }
}

TEST(ShellWindowsTest, NoNetworkCoversEverythingAndOnlyItsButtonDismissesIt) {
  ShellScreen s;
  s.OpenWallet(s.shell->Diposit);
  s.shell->NoNetwork->SetActive(true);
  s.engine.Tick(kFrame);
  ASSERT_NE(s.Top(), nullptr);
  EXPECT_EQ(&s.Top()->gameObject(), s.shell->NoNetwork) << "above the wallet window";
  s.Escape();
  EXPECT_TRUE(s.shell->NoNetwork->activeSelf()) << "Escape leaves it";
  EXPECT_TRUE(s.shell->lap->activeSelf()) << "and does not reach the window under it";
  s.Tap(RectTransform::Of(*s.shell->Diposit).ScreenCenter() + Vec2{0, 400});
  EXPECT_TRUE(s.clicks.empty());
  s.Tap("CanvasAll/NoNetwork/NoNetworkCard/NoNetworkOk");
  EXPECT_FALSE(s.shell->NoNetwork->activeSelf());
  EXPECT_EQ(&s.Top()->gameObject(), s.shell->lap);
}

}  // namespace
}  // namespace khela
