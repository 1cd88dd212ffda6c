#include "scenes/shell_ui.h"

#include <string>

#include "accounts/log_out.h"
#include "match/game_play_ui_manager.h"
#include "match/question_dialog.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/reward_screens.h"
#include "scenes/dismiss_control.h"
#include "scenes/menu_badges.h"
#include "scenes/menu_icons.h"
#include "scenes/ui_kit.h"
#include "scenes/wallet_windows.h"
#include "shell/all_canvas.h"

namespace khela {

using namespace ui_kit;

namespace {

// The top bar: the way back (match scene only) at the left, the name and id block, and
// the balance pill at the right (balance_display.cpp: 390 wide, 20 in from the edge).
// The way back is a touch target tall, like every control.
constexpr float kBackLeft = 20, kBackWidth = 220, kBackHeight = theme::kMinTouch;
constexpr float kWhoLeft = 30;
// The block ends before the menu's settings gear, which stands left of the balance pill.
constexpr float kGearCentre = 1080 - 410 - theme::kSpaceM - theme::kMinTouch / 2;
constexpr float kWhoRight = kGearCentre - theme::kMinTouch / 2 - theme::kSpaceM;
constexpr float kWhoTop = 15, kWhoHeight = 91;

// Keeps the name and id block clear of the way back: at the left edge while it is
// hidden, just right of it (and level with it) while it shows.
class WhoBesideBack : public Component {
 public:
  GameObject* back = nullptr;

  void Place() {
    bool beside = back && back->activeSelf();
    float left = beside ? kBackLeft + kBackWidth + theme::kSpaceM : kWhoLeft;
    float top = beside ? 75 - kWhoHeight / 2 : kWhoTop;
    RectTransform::Of(gameObject())
        .Place({0, 1}, {(left + kWhoRight) / 2, -top - kWhoHeight / 2}, {kWhoRight - left, kWhoHeight});
  }

 protected:
  void OnLateUpdate() override { Place(); }
};

}  // namespace

AllCanvas& BuildShell(Engine& engine) {
  GameObject& root = engine.CreateObject("CanvasAll");
  root.AddComponent<Canvas>().sortingOrder = 20;
  RectTransform::Of(root);
  AllCanvas& shell = root.AddComponent<AllCanvas>();

  // Who is signed in: the name over the id, top left, beside the way back while that
  // shows (WhoBesideBack), both set smaller when too long for their line.
  GameObject& who = engine.CreateObject("Who", root);
  shell.Name = &Label(engine, who, "Name", "", 34, {0, -25}, {0, 50}, Color::White());
  shell.PlayerID = &Label(engine, who, "PlayerID", "", 26, {0, -71}, {0, 40}, Color::RGB8(0xc8, 0xd8, 0xcc));
  for (Text* line : {shell.Name, shell.PlayerID}) {
    RectTransform& r = line->rectTransform();
    r.anchorMin = {0, 1};  // the width of the block
    r.anchorMax = {1, 1};
    line->alignment = TextAnchor::MiddleLeft;
    line->wrap = false;
    line->shrinkToFit = true;
    line->translate = false;  // the player's own name and id, shown as they are
  }
  WhoBesideBack& whoPlace = who.AddComponent<WhoBesideBack>();

  // The main menu's bottom bar: the wallet windows and the rewards, each a picture over
  // its caption (sign-out lives in the menu's settings panel).
  GameObject& down = Panel(engine, root, "Down", kPanel, {0.5f, 0}, {0, 110}, {1080, 220});
  struct Entry { const char* name; const char* caption; MenuIcon icon; };
  const Entry entries[] = {{"Deposit", "Buy coins", MenuIcon::BuyCoins},
                           {"CashOut", "Cash out", MenuIcon::CashOut},
                           {"RewardedAd", "Free coins", MenuIcon::FreeCoins},
                           {"RewardWheel", "Wheel", MenuIcon::RewardWheel},
                           {"FortuneWheel", "Fortune", MenuIcon::Fortune}};
  constexpr float kBarButtonWidth = 196, kBarButtonHeight = 184;
  float x = -2 * (kBarButtonWidth + 14);
  for (const Entry& e : entries) {
    std::string name = e.name;
    Button& b = ButtonWith(engine, down, e.name, e.caption, {x, -110 + kBarButtonHeight / 2}, [&engine, &shell, name] {
      if (name == "Deposit") return OpenDepositWindow(shell);
      if (name == "CashOut") return OpenWithdrawWindow(shell);
      RewardScreens* screens = engine.FindComponent<RewardScreens>();
      if (!screens) return;
      if (name == "RewardWheel") screens->OpenRewardWheel();
      if (name == "FortuneWheel") screens->OpenFortuneWheel();
    }, {kBarButtonWidth, kBarButtonHeight}, ButtonKind::Quiet);
    RectTransform::Of(b.gameObject()).Place({0.5f, 0.5f}, {x, 0}, {kBarButtonWidth, kBarButtonHeight});
    b.style.shadow = 0;
    Text& caption = *b.gameObject().GetComponentInChildren<Text>();
    caption.fontSize = theme::kTypeCaption;
    caption.wrap = false;
    caption.shrinkToFit = true;
    RectTransform::Of(caption.gameObject()).Place({0.5f, 0}, {0, 34}, {kBarButtonWidth - theme::kSpaceS, 48});
    GameObject& icon = engine.CreateObject("Icon", b.gameObject());
    RectTransform::Of(icon).Place({0.5f, 1}, {0, -62}, {100, 100});
    icon.AddComponent<MenuIconWidget>(e.icon, theme::kTeal, theme::kTealDark);
    // The menu shows these while a free spin is ready / an ad is loaded (MenuBadges).
    if (name == "RewardWheel") BadgeOn(engine, b.gameObject(), "FreeSpinBadge");
    if (name == "RewardedAd") BadgeOn(engine, b.gameObject(), "AdReadyBadge");
    x += kBarButtonWidth + 14;
  }
  shell.Down = &down;

  // The wallet windows: frames the wallet fills, on one layer (lap) that dims the screen,
  // takes every press and key while open and closes one level on Escape or the frames'
  // close buttons, as CloseIap does; lap closes with the deposit window.
  Layer& lapLayer = Overlay(engine, root, "lap");
  lapLayer.scrim = theme::kScrim;
  lapLayer.closesOnEscape = true;
  GameObject& lap = lapLayer.gameObject();
  shell.lap = &lap;
  lapLayer.onEscape = [&shell, &lap] {
    shell.CloseIap();
    // Neither window was showing: nothing to go back to, so the layer itself closes.
    if (lap.activeSelf() && !shell.Diposit->activeSelf() && !shell.WithDraw->activeSelf()) lap.SetActive(false);
  };
  shell.Diposit = &Panel(engine, lap, "Diposit", kPanel, {0.5f, 0.5f}, {0, 0}, {960, 1200});
  shell.WithDraw = &Panel(engine, lap, "WithDraw", kPanel, {0.5f, 0.5f}, {0, 0}, {960, 1200});
  for (GameObject* frame : {shell.Diposit, shell.WithDraw}) {
    // The lap layer's Escape already closes one level, as this X does.
    std::string close = frame->name() + "Close";
    DismissControl(engine, *frame, close.c_str(), [&shell] { shell.CloseIap(); });
    frame->SetActive(false);
  }
  lap.SetActive(false);
  BuildWalletWindows(engine, shell);

  // The way back from the match scene; the handler shows it there only. On the board it
  // asks the end-game question first, as the back key does; a yes takes the way back.
  Button& back = ButtonWith(engine, root, "Back", "Back", {0, 0}, [&engine, &shell] {
    GamePlayUIManager* board = engine.FindComponent<GamePlayUIManager>();
    if (board && board->questionDialog)
      board->questionDialog->ShowDialog(GamePlayUIManager::kEndGameQuestion, [&shell] { shell.Back(); }, nullptr);
    else
      shell.Back();
  }, {kBackWidth, kBackHeight});
  // One line in every language: a longer word is set smaller.
  Text& backCaption = *back.gameObject().GetComponentInChildren<Text>();
  backCaption.wrap = false;
  backCaption.shrinkToFit = true;
  // Top left, above the turn banner.
  RectTransform::Of(back.gameObject()).Place({0, 1}, {kBackLeft + kBackWidth / 2, -75}, {kBackWidth, kBackHeight});
  back.gameObject().SetActive(false);
  shell.SetReturn(&back.gameObject());
  whoPlace.back = &back.gameObject();
  whoPlace.Place();

  // No network: a full-screen layer over every screen, shown by the shell and dismissed
  // by its own button only (not by Escape).
  GameObject& noNetwork = Overlay(engine, root, "NoNetwork").gameObject();
  GameObject& card = Card(engine, noNetwork, "NoNetworkCard", {0, 0}, {900, 420}, {0.5f, 0.5f});
  Label(engine, card, "NoNetworkText", "No internet connection", 52, {0, -110}, {840, 90}).bold = true;
  Label(engine, card, "NoNetworkHint", "Check your network and try again", 38, {0, -200}, {840, 70});
  ButtonWith(engine, card, "NoNetworkOk", "OK", {0, -320}, [&noNetwork] { noNetwork.SetActive(false); }, {300, 110});
  noNetwork.SetActive(false);
  shell.NoNetwork = &noNetwork;
  return shell;
}

Button* ShellButton(Engine& engine, AllCanvas& fresh, const char* name) {
  AllCanvas* kept = AllCanvas::Instance(engine);
  AllCanvas& shell = kept ? *kept : fresh;
  if (!shell.Down) return nullptr;
  Transform* t = shell.Down->transform().Find(name);
  return t ? t->gameObject().GetComponent<Button>() : nullptr;
}

}  // namespace khela
