#include "scenes/duel_scene.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "online/spin_wheel.h"
#include "online/stake_match_manager.h"
#include "platform/client/rooms/network_view.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/media/animation_curve.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/icon.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/layer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rounded_box.h"
#include "platform/ui/text.h"
#include "scenes/balance_display.h"
#include "scenes/coin_arrival.h"
#include "scenes/reconnect_panel.h"
#include "scenes/result_card.h"
#include "scenes/shell_ui.h"
#include "scenes/ui_kit.h"
#include "scenes/wheel_face.h"
#include "shell/all_canvas.h"
#include "shell/game_sounds.h"
#include "shell/searching_animation.h"
#include "shell/sound_manager.h"
#include "wallet/coins_manager.h"
#include "wallet/private_data.h"

namespace khela {

using namespace ui_kit;

namespace {

// The most prizes the server's duel offers; unused segments' labels stay hidden.
constexpr int kMaxSegments = 24;
// The least balance the server seats a player of a public duel with.
constexpr int kDuelStake = 250;
// The balance display waits through the whole duel: it shows the starting balance
// until the result.
constexpr double kHoldThroughTheDuel = 6 * 3600;

// The turn ring breathes while it is its player's turn (its object shows only then).
class TurnPulse : public Component {
 public:
  float size = 150;

 protected:
  void OnLateUpdate() override {
    const float k = 1 + 0.07f * std::sin(static_cast<float>(engine().time().time) * 2 * 3.14159265f / 1.1f);
    RectTransform::Of(gameObject()).sizeDelta = {size * k, size * k};
  }
};

// The avatar: the first letter of the player's name on a coloured disc (the person icon
// until the name is known).
class InitialAvatar : public Component {
 public:
  Ref<Text> name;
  Ref<Text> letter;
  Ref<GameObject> icon;

  // The first character of `name` (a whole UTF-8 sequence), upper-cased when Latin.
  static std::string Initial(const std::string& name) {
    size_t i = 0;
    while (i < name.size() && name[i] == ' ') ++i;
    if (i >= name.size()) return "";
    const unsigned char lead = static_cast<unsigned char>(name[i]);
    size_t n = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    std::string first = name.substr(i, n);
    if (n == 1 && first[0] >= 'a' && first[0] <= 'z') first[0] = static_cast<char>(first[0] - 'a' + 'A');
    return first;
  }

 protected:
  void OnLateUpdate() override {
    if (!name || !letter) return;
    const std::string initial = name->text == "You" || name->text == "Opponent" ? "" : Initial(name->text);
    if (letter->text != initial) letter->text = initial;
    if (icon && icon->activeSelf() != initial.empty()) icon->SetActive(initial.empty());
  }
};

// How long the search has run, m:ss on the engine's clock.
class SearchTimer : public Component {
 public:
  Ref<Text> label;

 protected:
  void OnEnable() override { startedAt_ = engine().time().time; }
  void OnUpdate() override {
    if (!label) return;
    const int s = static_cast<int>(engine().time().time - startedAt_);
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    if (label->text != text) label->text = text;
  }

 private:
  double startedAt_ = 0;
};

// "Back to the menu in 8 s", counting down from when the result shows.
class LeaveCountdown : public Component {
 public:
  Ref<Text> label;

 protected:
  void OnEnable() override { shownAt_ = engine().time().time; }
  void OnUpdate() override {
    if (!label) return;
    const double left = SpinWheel::kLeaveAfterResult - (engine().time().time - shownAt_);
    const int s = left > 0 ? static_cast<int>(std::ceil(left)) : 0;
    const std::string text = "Back to the menu in " + std::to_string(s) + " s";
    if (label->text != text) label->text = text;
  }

 private:
  double shownAt_ = 0;
};

// While the result shows, the duel under it is put away (not painted, not pressed): the
// result stands on the felt alone.
class HidesWhileShown : public Component {
 public:
  Ref<CanvasGroup> hidden;

 protected:
  void OnEnable() override { Set(0); }
  void OnDisable() override { Set(1); }

 private:
  void Set(float alpha) {
    if (!hidden) return;
    hidden->alpha = alpha;
    hidden->interactable = hidden->blocksRaycasts = alpha > 0;
  }
};

// The parts of a card that are handed on after it is built: the wheel takes name, net and turn,
// the match manager net and the player's own balance. The pointers own nothing; the objects belong
// to the scene.
struct PlayerCard {
  Text* name;
  Text* net;
  GameObject* turn;
  Text* balance;
};

// One player's card: the avatar inside a breathing turn ring, a "Your turn" / "Their
// turn" badge over the card while it is that player's turn, the name and the net coins.
PlayerCard Player(Engine& e, GameObject& parent, const char* prefix, float x, const char* caption, Color disc,
                  const char* turnWords) {
  const std::string p = prefix;
  GameObject& card = Card(e, parent, (p + "Card").c_str(), {x, -470}, {400, 340});
  GameObject& turn = Group(e, card, (p + "TurnRing").c_str());
  GameObject& ring = Panel(e, turn, (p + "TurnGlow").c_str(), theme::kGold, {0.5f, 1}, {0, -100}, {150, 150});
  ring.GetComponent<ImageWidget>()->shape = ImageWidget::Shape::Circle;
  ring.AddComponent<TurnPulse>().size = 150;
  GameObject& badge = Panel(e, turn, (p + "TurnBadge").c_str(), theme::kGold, {0.5f, 1}, {0, 6}, {250, 64});
  badge.GetComponent<ImageWidget>()->cornerRadius = theme::kRadiusPill;
  Text& badgeText = Label(e, badge, (p + "TurnBadgeText").c_str(), turnWords, theme::kTypeCaption, {0, -32},
                          {240, 56}, theme::kInkOnGold);
  badgeText.bold = true;
  badgeText.wrap = false;
  badgeText.shrinkToFit = true;
  GameObject& avatar = Panel(e, card, (p + "Avatar").c_str(), disc, {0.5f, 1}, {0, -100}, {126, 126});
  avatar.GetComponent<ImageWidget>()->shape = ImageWidget::Shape::Circle;
  IconAt(e, avatar, (p + "Icon").c_str(), Icon::Person, {0, -63}, 90, theme::kInkOnDark);
  Text& letter = Label(e, avatar, (p + "Initial").c_str(), "", theme::kTypeTitle, {0, -63}, {126, 100},
                       theme::kInkOnDark);
  letter.bold = true;
  letter.translate = false;
  Text& name = Label(e, card, (p + "Name").c_str(), caption, theme::kTypeLabel, {0, -205}, {370, 56});
  name.bold = true;
  name.wrap = false;
  name.shrinkToFit = true;
  InitialAvatar& initial = avatar.AddComponent<InitialAvatar>();
  initial.name = &name;
  initial.letter = &letter;
  initial.icon = &avatar.transform().Find((p + "Icon").c_str())->gameObject();
  IconAt(e, card, (p + "CoinIcon").c_str(), Icon::Coin, {-60, -262}, 44, theme::kGold);
  Text& net = Label(e, card, (p + "Coin").c_str(), "0", theme::kTypeLabel, {30, -262}, {160, 56}, theme::kGoldDeep);
  net.bold = true;
  Text& balance =
      Label(e, card, (p + "Balance").c_str(), "", theme::kTypeCaption, {0, -310}, {370, 44}, theme::kInkMuted);
  return {&name, &net, &turn, &balance};
}

}  // namespace

void BuildDuelScene(Engine& e) {
  BuildBalanceDisplay(e);
  SoundManager& sound = e.CreateObject("SoundManager").AddComponent<SoundManager>();
  sound.Click = GameSounds::Get().click;
  GameObject& canvas = Screen(e);

  // The duel's calls arrive on an object that is always active.
  GameObject& relay = e.CreateObject("DuelRelay");
  NetworkView& view = relay.AddComponent<NetworkView>();

  GameObject& duel = Group(e, canvas, "Duel");
  Title(e, duel, "DuelTitle", "Spin duel", {0, -205}, {900, 90}, theme::kTypeTitle, theme::kInkOnDark);
  PlayerCard me = Player(e, duel, "My", -260, "You", theme::kTealDark, "Your turn");
  PlayerCard other = Player(e, duel, "Others", 260, "Opponent", theme::Darker(theme::kDanger, 0.1f), "Their turn");
  // "VS" on a badge of its own in the gap between the cards.
  GameObject& versus = Panel(e, duel, "VersusBadge", theme::kGoldDeep, {0.5f, 1}, {0, -470}, {116, 116});
  versus.GetComponent<ImageWidget>()->shape = ImageWidget::Shape::Circle;
  Text& vs = Label(e, versus, "Versus", "VS", theme::kTypeLabel, {0, -58}, {110, 60}, theme::kInkOnDark);
  vs.bold = true;
  vs.wrap = false;
  vs.shrinkToFit = true;
  Text& countdown = Label(e, duel, "CountdownText", "", theme::kTypeLabel, {0, -672}, {900, 56}, theme::kInkOnDark);

  std::vector<Text*> labels;
  // The segments' labels are the server's prizes, filled when the duel starts.
  WheelFace& face = PrizeWheel(e, duel, "DuelWheel", kMaxSegments, labels, -1135, 640);

  GameObject& wheelObject = face.gameObject();
  SpinWheel& wheel = wheelObject.AddComponent<SpinWheel>();
  wheel.prize = {10, 50, 20, 100, 5, 200, 30, 70};
  wheel.data.animationCurves = {AnimationCurve::EaseInOut(0, 0, 1, 1),
                                AnimationCurve({{0, 0, 0, 2.4f}, {0.55f, 0.9f, 0.6f, 0.6f}, {1, 1, 0, 0}})};
  wheel.Bind(view);
  wheel.data.MyName = me.name;
  wheel.data.OthersName = other.name;
  wheel.data.MyTurnAni = me.turn;
  wheel.data.OthersOthers = other.turn;
  wheel.data.MyCoinPos = &me.net->transform();
  wheel.OthercoinUIText = other.net;
  wheel.Countdown = &countdown;
  wheel.Status = &Label(e, duel, "DuelStatus", "", theme::kTypeCaption, {0, -1530}, {900, 50}, theme::kGoldLight);
  wheelObject.GetComponent<WheelFlapper>()->onTick.Add([&e] { PlayRewardSound(e, kWheelTick); });

  // Spin (or the last spin after a stop) on the left, the stop beside it.
  Button& spin = ButtonWith(e, duel, "SpinButton", "Spin", {-170, -1640}, [&wheel] { wheel.Spin(); }, {440, 150});
  wheel.data.SpinButton = &spin.gameObject();
  Button& stop = ButtonWith(e, duel, "Exit", "Last Spin", {275, -1640}, [&wheel] { wheel.DontWannaPlay(); }, {330, 150},
                            ButtonKind::Quiet);
  wheel.LastORExit = stop.gameObject().GetComponentInChildren<Text>();
  wheel.data.Exit = &stop.gameObject();
  Button& last = ButtonWith(e, duel, "DontPlay", "Last Spin", {-170, -1640}, [&wheel] { wheel.DontWannaPlay(); },
                            {440, 150}, ButtonKind::Secondary);
  wheel.data.DontPlay = &last.gameObject();
  // The duel's state decides which buttons show, from its start.
  for (GameObject* b : {wheel.data.SpinButton, wheel.data.Exit, wheel.data.DontPlay}) b->SetActive(false);

  wheel.coinsManager = &CoinFlightLayer(e, duel, "CoinFlights", SpinWheel::kCoinsPerFlight);

  // The result in the duel's place (not a layer: the balance display above it takes the
  // won coins): what it came to, the coins signed, the stars, and the way on.
  GameObject& result = Group(e, canvas, "WinCanvers");
  result.AddComponent<HidesWhileShown>().hidden = &duel.AddComponent<CanvasGroup>();
  GameObject& resultCard = Card(e, result, "ResultCard", {0, -20}, {920, 1040}, {0.5f, 0.5f});
  Label(e, resultCard, "ResultTitle", "Match over", theme::kTypeLabel, {0, -60}, {860, 56}, theme::kInkMuted).bold =
      true;
  ResultMoment& moment = AddResultMoment(e, resultCard, -160);
  wheel.data.WinSprite = theme::kGold;
  wheel.data.LossSprite = theme::kDisabledFill;
  const float starX[3] = {-230, 0, 230};
  const float starY[3] = {-470, -440, -470};
  for (int i = 0; i < 3; ++i)
    wheel.data.ThreeStart[static_cast<size_t>(i)] =
        &IconAt(e, resultCard, ("Star" + std::to_string(i)).c_str(), Icon::Star, {starX[i], starY[i]}, 170,
                theme::kDisabledFill);
  wheel.data.ResultCoinText =
      &Label(e, resultCard, "ResultCoinText", "", theme::kTypeBody, {0, -630}, {860, 64}, theme::kInk);
  wheel.data.ResultCoinText->bold = true;
  Text& note = Label(e, resultCard, "ResultNote", "", theme::kTypeCaption, {0, -710}, {860, 50}, theme::kInkMuted);
  note.gameObject().AddComponent<LeaveCountdown>().label = &note;
  ButtonWith(e, resultCard, "ResultMenu", "Menu", {-215, -900}, [&wheel] { wheel.GameEnd(); }, {380, 140},
             ButtonKind::Quiet);
  ButtonWith(e, resultCard, "PlayAgain", "Play again", {215, -900}, [&wheel] { wheel.PlayAgain(); }, {380, 140});
  wheel.data.WinCanvers = &result;
  result.SetActive(false);
  // The result's coins: the balance display comes back, the won coins fly to it from the
  // amount and it counts to the balance the duel left (a loss counts down).
  Text* amount = moment.amount.get();
  wheel.OnResult.Add([&e, &moment, amount](int32_t net) {
    moment.Show(net);
    PrivateData* data = PrivateData::Instance(e);
    if (data && data->canvas) data->canvas->alpha = 1;
    if (CoinArrival* arrival = CoinArrival::Of(e)) arrival->Land(amount->rect().Center(), net);
  });

  // Until the opponent is in the room: what is being looked for, for how long, and the
  // way out.
  Layer& searching = Overlay(e, canvas, "SearchingPanel");
  GameObject& searchCard = Card(e, searching.gameObject(), "SearchingCard", {0, 0}, {860, 760}, {0.5f, 0.5f});
  GameObject& searchWheel = Group(e, searchCard, "SearchingSpinner");
  IconAt(e, searchWheel, "SearchingIcon", Icon::Refresh, {0, -130}, 150, theme::kTeal);
  Text& searchText = Label(e, searchCard, "SearchingText", SearchingAnimation::kBase, theme::kTypeHeading, {0, -270},
                           {800, 80});
  searchText.bold = true;
  Label(e, searchCard, "SearchingHint", "Looking for an opponent for a coin duel", theme::kTypeCaption, {0, -345},
        {800, 56}, theme::kInkMuted);
  searchCard.AddComponent<SearchingAnimation>().Text_ = &searchText;
  GameObject& stakeChip = Panel(e, searchCard, "SearchingStake", theme::kSurfaceSunken, {0.5f, 1}, {-170, -450},
                                {300, 96});
  stakeChip.GetComponent<ImageWidget>()->cornerRadius = theme::kRadiusPill;
  IconAt(e, stakeChip, "SearchingStakeCoin", Icon::Coin, {-95, -48}, 60, theme::kGold);
  Label(e, stakeChip, "SearchingStakeLabel", "Stake", theme::kTypeCaption, {15, -28}, {170, 40}, theme::kInk);
  Label(e, stakeChip, "SearchingStakeValue", std::to_string(kDuelStake), theme::kTypeLabel, {15, -66}, {170, 44},
        theme::kInk)
      .bold = true;
  GameObject& timerChip = Panel(e, searchCard, "SearchingTimer", theme::kSurfaceSunken, {0.5f, 1}, {170, -450},
                                {300, 96});
  timerChip.GetComponent<ImageWidget>()->cornerRadius = theme::kRadiusPill;
  Label(e, timerChip, "SearchingTimeLabel", "Waiting", theme::kTypeCaption, {0, -28}, {280, 40}, theme::kInk);
  Text& clock = Label(e, timerChip, "SearchingTime", "0:00", theme::kTypeLabel, {0, -66}, {280, 44}, theme::kInk);
  clock.bold = true;
  searchCard.AddComponent<SearchTimer>().label = &clock;
  ButtonWith(e, searchCard, "CancelSearch", "Cancel", {0, -640}, [&e] {
    if (AllCanvas* shell = AllCanvas::Instance(e)) shell->RestartGame();
  }, {420, 132}, ButtonKind::Quiet);
  BuildReconnectPanel(e, canvas, {{0.5f, 1}, {260, -470}, {400, 340}});  // over the opponent's card

  StakeMatchManager& match = e.CreateObject("StakeMatchManager").AddComponent<StakeMatchManager>();
  match.MyCoinText = me.net;
  match.OtherCoin = other.net;
  match.MyBalance = me.balance;
  other.balance->gameObject().SetActive(false);
  match.spin = &wheel;
  wheel.stakeMatch = &match;
  // The duel starts only once both players are in the room.
  duel.SetActive(false);
  GameObject* searchObject = &searching.gameObject();
  GameObject* duelObject = &duel;
  match.OnMatchStarted.Add([searchObject, duelObject, &wheel, &e] {
    searchObject->SetActive(false);
    duelObject->SetActive(true);
    wheel.Initialize();
    CoinArrival::Hold(e, kHoldThroughTheDuel);
  });
  BuildShell(e);
  // Prize labels: refreshed when the duel starts (the server's list may differ in length).
  match.OnMatchStarted.Add([&face, labels, &wheel] {
    face.sectors = static_cast<int>(wheel.prize.size());
    for (size_t i = 0; i < labels.size(); ++i) {
      const bool used = i < wheel.prize.size();
      labels[i]->gameObject().SetActive(used);
      if (used) labels[i]->text = std::to_string(wheel.prize[i]);
    }
  });
}

}  // namespace khela
