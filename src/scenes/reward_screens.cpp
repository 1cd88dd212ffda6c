#include "scenes/reward_screens.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "ads/ad_spinner.h"
#include "ads/fortune_wheel_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/layer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rounded_box.h"
#include "platform/ui/text.h"
#include "scenes/coin_arrival.h"
#include "scenes/dismiss_control.h"
#include "scenes/ui_kit.h"
#include "scenes/wheel_face.h"
#include "wallet/private_data.h"

namespace khela {

using namespace ui_kit;

namespace {

// The longest a reward spin may keep the balance still (the longest turn is 3 s; the
// server's answer comes first).
constexpr double kHoldLimitSeconds = 20;

// Layout of both wheel screens on the 1080 x 1920 canvas, under the shell's top bar and
// above its bottom bar (which starts 220 from the bottom).
constexpr float kTabsY = -215;
constexpr float kWheelCentre = -770;
constexpr float kWheelSize = 780;
constexpr float kPrizeY = -1290;
constexpr float kStatusY = -1375;
constexpr float kActionY = -1520;

// The back key (Escape, a phone's Back) closes the open wheel screen when nothing above
// it took the key.
class CloseOnBack : public Component {
 public:
  RewardScreens* screens = nullptr;

 protected:
  void OnUpdate() override {
    if (!screens || !engine().input().KeyPressed(Key::Escape)) return;
    if (engine().Get<EventSystem>().TookKey(Key::Escape) || engine().Get<LayerStack>().Top()) return;
    screens->Close();
  }
};

// The fortune counter's change: green for a prize, red for a turn's cost, swelling for a
// moment each time it changes.
class DeltaPop : public Component {
 public:
  Ref<Text> label;
  float size = theme::kTypeHeading;

 protected:
  void OnLateUpdate() override {
    if (!label) return;
    if (label->text != seen_) {
      seen_ = label->text;
      changedAt_ = engine().time().time;
    }
    const bool gain = !seen_.empty() && seen_[0] == '+';
    label->color = gain ? Color::RGB8(0x1e, 0x7a, 0x43) : theme::kDanger;
    const double t = engine().time().time - changedAt_;
    label->fontSize = size * static_cast<float>(t < 0.25 ? 1 + 0.3 * std::sin(t / 0.25 * 3.14159265) : 1);
  }

 private:
  std::string seen_;
  double changedAt_ = -10;
};

// Keeps a tab's look: gold while it is the open screen's, quiet cream otherwise.
void MarkTab(Button* tab, bool active) {
  if (!tab) return;
  Style(*tab, active ? ButtonKind::Primary : ButtonKind::Quiet);
}

struct Tabs {
  Button* reward;
  Button* fortune;
};

// The two wheels as tabs at the top of each screen, and the dismiss X beside them.
Tabs TabStrip(Engine& e, GameObject& panel, RewardScreens& screens, const char* closeName, bool rewardActive) {
  GameObject& strip = Panel(e, panel, (panel.name() + "Tabs").c_str(), theme::Darker(theme::kBackdropBottom, 0.3f),
                            {0.5f, 1}, {-70, kTabsY}, {860, 136});
  strip.GetComponent<ImageWidget>()->cornerRadius = theme::kRadiusPill;
  Tabs tabs{};
  tabs.reward = &ButtonWith(e, strip, "RewardWheelTab", "Reward wheel", {-212, -68},
                            [&screens] { screens.OpenRewardWheel(); }, {410, 126});
  tabs.fortune = &ButtonWith(e, strip, "FortuneWheelTab", "Fortune wheel", {212, -68},
                             [&screens] { screens.OpenFortuneWheel(); }, {410, 126});
  MarkTab(tabs.reward, rewardActive);
  MarkTab(tabs.fortune, !rewardActive);
  // The kit's dismiss X, level with the tabs (the balance holds the screen's corner);
  // Back / Escape does the same (CloseOnBack).
  Button& x = DismissControl(e, panel, closeName, [&screens] { screens.Close(); });
  RectTransform::Of(x.gameObject()).Place({0.5f, 1}, {450, kTabsY}, {theme::kMinTouch, theme::kMinTouch});
  return tabs;
}

GameObject& WheelScreen(Engine& e, GameObject& canvas, const char* name) {
  GameObject& panel = Group(e, canvas, name);
  Felt(e, panel, (std::string(name) + "Felt").c_str());
  return panel;
}

}  // namespace

// The screen's own tabs show which wheel is open: the bar button that opened it keeps no
// selection ring of its own.
static void ClearBarSelection(Engine& engine) { engine.Get<EventSystem>().SetSelected(nullptr); }

void RewardScreens::Cover() {
  if (!canvas || covering()) return;
  for (Transform* child : canvas->transform().children()) {
    GameObject& o = child->gameObject();
    if (&o == rewardWheel.get() || &o == fortuneWheel.get() || o.name() == "Background") continue;
    CanvasGroup* group = o.GetComponent<CanvasGroup>();
    if (!group) {
      group = &o.AddComponent<CanvasGroup>();
      group->SetEnabled(false);
    }
    covered_.push_back({group, group->alpha, group->interactable, group->blocksRaycasts, group->enabled()});
    group->SetEnabled(true);
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
  }
}

void RewardScreens::Uncover() {
  for (const Covered& c : covered_) {
    if (!c.group) continue;
    c.group->alpha = c.alpha;
    c.group->interactable = c.interactable;
    c.group->blocksRaycasts = c.blocksRaycasts;
    c.group->SetEnabled(c.enabled);
  }
  covered_.clear();
}

void RewardScreens::OpenRewardWheel() {
  ClearBarSelection(engine());
  Cover();
  if (fortuneWheel) fortuneWheel->SetActive(false);
  if (rewardWheel) rewardWheel->SetActive(true);
  if (spinner && !spinner->spinning()) spinner->RefreshInfo();
}

void RewardScreens::OpenFortuneWheel() {
  ClearBarSelection(engine());
  Cover();
  if (rewardWheel) rewardWheel->SetActive(false);
  if (fortuneWheel) fortuneWheel->SetActive(true);
}

void RewardScreens::Close() {
  if (rewardWheel) rewardWheel->SetActive(false);
  if (fortuneWheel) fortuneWheel->SetActive(false);
  Uncover();
  // A spin left behind still turning must not keep the balance still.
  if (PrivateData* data = PrivateData::Instance(engine())) data->ReleaseLabel();
}

RewardScreens& BuildRewardScreens(Engine& engine, GameObject& canvasObject) {
  RewardScreens& screens = engine.CreateObject("RewardScreens").AddComponent<RewardScreens>();
  screens.canvas = &canvasObject;
  screens.gameObject().AddComponent<CloseOnBack>().screens = &screens;

  // The reward wheel: one free spin a day and one per watched ad, paid by the server.
  GameObject& reward = WheelScreen(engine, canvasObject, "RewardWheelPanel");
  TabStrip(engine, reward, screens, "CloseRewardWheel", true);
  std::vector<Text*> rewardLabels;
  WheelFace& rewardFace = PrizeWheel(engine, reward, "RewardWheel", 8, rewardLabels, kWheelCentre, kWheelSize);
  Text& coin = Label(engine, reward, "Coin", "", theme::kTypeTitle, {0, kPrizeY}, {900, 100}, theme::kGoldLight);
  coin.bold = true;
  Text& status = Label(engine, reward, "WheelStatus", "", theme::kTypeBody, {0, kStatusY}, {1000, 70},
                       theme::kInkOnDark);
  reward.SetActive(false);
  GameObject& faceObject = rewardFace.gameObject();
  faceObject.SetActive(false);
  AdSpinner& spinner = faceObject.AddComponent<AdSpinner>();
  spinner.data.Coin = &coin;
  spinner.data.animationCurves = {AnimationCurve::EaseInOut(0, 0, 1, 1)};
  spinner.data.prize = {0, 0, 0, 0, 0, 0, 0, 0};  // until the server's list arrives
  spinner.ListArrray = rewardLabels;
  spinner.Status = &status;
  faceObject.SetActive(true);
  spinner.SpinButton =
      &ButtonWith(engine, reward, "Spin", "Spin", {0, kActionY}, [&spinner] { spinner.Spin(); }, {600, 150});
  screens.rewardWheel = &reward;
  screens.spinner = &spinner;
  // The balance stays as it was until the wheel lands; then the prize flies to it.
  WheelFlapper* rewardFlapper = faceObject.GetComponent<WheelFlapper>();
  rewardFlapper->onTick.Add([&engine] { PlayRewardSound(engine, kWheelTick); });
  spinner.OnSpinStart.Add([&engine] { CoinArrival::Hold(engine, kHoldLimitSeconds); });
  spinner.OnSpinRefused.Add([&engine] {
    if (PrivateData* data = PrivateData::Instance(engine)) data->ReleaseLabel();
  });
  spinner.OnSpinStop.Add([&engine, &spinner, &rewardFace] {
    const std::string& label = spinner.data.Coin ? spinner.data.Coin->text : std::string();
    const int32_t prize = label.rfind("Coin:", 0) == 0 ? std::atoi(label.c_str() + 5) : 0;
    if (CoinArrival* arrival = CoinArrival::Of(engine))
      arrival->Land(RectTransform::Of(rewardFace.gameObject()).rect().Center(), prize);
  });

  // The fortune wheel: its own counter, nothing to do with the wallet.
  GameObject& fortune = WheelScreen(engine, canvasObject, "FortuneWheelPanel");
  TabStrip(engine, fortune, screens, "CloseFortuneWheel", false);
  std::vector<Text*> fortuneLabels;
  WheelFace& fortuneFace =
      PrizeWheel(engine, fortune, "FortuneCircle", 12, fortuneLabels, kWheelCentre, kWheelSize);
  for (int i = 0; i < 12; ++i) {
    int key = i == 0 ? 0 : -(360 - 30 * i);  // the rest key of the sector label i sits on
    fortuneLabels[i]->text = std::to_string(FortuneWheelManager::AwardForRestAngle(key));
    fortuneLabels[i]->fontSize = 36;
  }
  fortuneFace.gameObject().GetComponent<WheelFlapper>()->onTick.Add([&engine] { PlayRewardSound(engine, kWheelTick); });
  // The counter, labelled: these coins belong to the wheel alone.
  GameObject& counter = Card(engine, fortune, "FortuneCounter", {0, kPrizeY - 15}, {620, 150});
  Label(engine, counter, "FortuneCounterLabel", "Wheel coins (not your balance)", theme::kTypeCaption, {0, -34},
        {600, 44}, theme::kInkMuted);
  IconAt(engine, counter, "FortuneCounterCoin", Icon::Coin, {-120, -100}, 64, theme::kGold);
  Text& current = Label(engine, counter, "CurrentCoinsText", "", theme::kTypeTitle, {20, -100}, {220, 76}, theme::kInk);
  current.bold = true;
  current.wrap = false;
  Text& delta = Label(engine, counter, "CoinsDeltaText", "", theme::kTypeHeading, {230, -100}, {150, 70},
                      theme::kGoldDeep);
  delta.bold = true;
  delta.wrap = false;
  counter.AddComponent<DeltaPop>().label = &delta;
  Button& turn = ButtonWith(engine, fortune, "TurnButton", "Turn (300)", {0, kActionY}, [] {}, {600, 150});
  fortune.SetActive(false);
  GameObject& manager = engine.CreateObject("FortuneWheelManager", fortune);
  manager.SetActive(false);
  FortuneWheelManager& wheel = manager.AddComponent<FortuneWheelManager>();
  wheel.TurnButton = &turn;
  wheel.Circle = &fortuneFace.transform();
  wheel.CoinsDeltaText = &delta;
  wheel.CurrentCoinsText = &current;
  manager.SetActive(true);
  turn.onClick.Add([&wheel] { wheel.TurnWheel(); });
  screens.fortuneWheel = &fortune;
  return screens;
}

}  // namespace khela
