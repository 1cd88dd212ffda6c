#include "scenes/duel_scene.h"

#include <string>
#include <vector>

#include "online/spin_wheel.h"
#include "online/stake_match_manager.h"
#include "platform/client/rooms/network_view.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/media/animation_curve.h"
#include "platform/ui/button.h"
#include "platform/ui/icon.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/layer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/balance_display.h"
#include "scenes/reconnect_panel.h"
#include "scenes/shell_ui.h"
#include "scenes/ui_kit.h"
#include "scenes/wheel_face.h"
#include "shell/searching_animation.h"
#include "shell/sound_manager.h"
#include "shell/game_sounds.h"
#include "wallet/coins_manager.h"

namespace khela {

using namespace ui_kit;

namespace {

// The most prizes the server's duel offers; unused segments' labels stay hidden.
constexpr int kMaxSegments = 24;

// A flying coin is moved by its transform (the coin pool's tweens); this paints it
// there: its object's place is canvas units from the layer's lower-left corner.
class PaintAtTransform : public Component {
 protected:
  void OnLateUpdate() override { RectTransform::Of(gameObject()).anchoredPosition = transform().localPosition(); }
};

// The layer the duel's coins fly on, over the whole screen (under the result and the
// search): a pool of coin icons.
CoinsManager& CoinFlights(Engine& e, GameObject& canvas) {
  GameObject& layer = Group(e, canvas, "CoinFlights");
  layer.SetActive(false);  // the pool fills once its template is set
  CoinsManager& coins = layer.AddComponent<CoinsManager>();
  coins.maxCoins = SpinWheel::kCoinsPerFlight;
  coins.minAnimDuration = 0.5f;
  coins.maxAnimDuration = 1.0f;
  coins.spread = 60;  // canvas units
  coins.animatedCoinTemplate = [](Engine& engine) -> GameObject& {
    GameObject& coin = engine.CreateObject("FlyingCoin");
    RectTransform& r = RectTransform::Of(coin);
    r.anchorMin = r.anchorMax = {0, 0};
    r.sizeDelta = {56, 56};
    IconAt(engine, coin, "FlyingCoinIcon", Icon::Coin, {0, 0}, 56, theme::kGold, {0.5f, 0.5f});
    coin.AddComponent<PaintAtTransform>();
    return coin;
  };
  layer.SetActive(true);
  return coins;
}

struct PlayerCard {
  Text* name;
  Text* net;
  GameObject* turn;
  Text* balance;
};

// One player's card: a turn ring round the avatar, the name and the net coins.
PlayerCard Player(Engine& e, GameObject& parent, const char* prefix, float x, const char* caption) {
  const std::string p = prefix;
  GameObject& card = Card(e, parent, (p + "Card").c_str(), {x, -470}, {470, 340});
  GameObject& turn = Panel(e, card, (p + "TurnRing").c_str(), theme::kGold, {0.5f, 1}, {0, -95}, {150, 150});
  turn.GetComponent<ImageWidget>()->shape = ImageWidget::Shape::Circle;
  GameObject& avatar = Panel(e, card, (p + "Avatar").c_str(), theme::kSurfaceSunken, {0.5f, 1}, {0, -95}, {126, 126});
  avatar.GetComponent<ImageWidget>()->shape = ImageWidget::Shape::Circle;
  IconAt(e, avatar, (p + "Icon").c_str(), Icon::Person, {0, -63}, 90, theme::kInkMuted);
  Text& name = Label(e, card, (p + "Name").c_str(), caption, theme::kTypeLabel, {0, -200}, {440, 56});
  name.bold = true;
  name.wrap = false;
  IconAt(e, card, (p + "CoinIcon").c_str(), Icon::Coin, {-60, -258}, 44, theme::kGold);
  Text& net = Label(e, card, (p + "Coin").c_str(), "0", theme::kTypeLabel, {30, -258}, {160, 56}, theme::kGoldDeep);
  net.bold = true;
  Text& balance =
      Label(e, card, (p + "Balance").c_str(), "", theme::kTypeCaption, {0, -308}, {440, 44}, theme::kInkMuted);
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
  Title(e, duel, "DuelTitle", "Spin duel", {0, -230}, {900, 100}, theme::kTypeTitle, theme::kInkOnDark);
  PlayerCard me = Player(e, duel, "My", -250, "You");
  PlayerCard other = Player(e, duel, "Others", 250, "Opponent");
  Label(e, duel, "Versus", "VS", theme::kTypeHeading, {0, -470}, {120, 80}, theme::kGoldLight).bold = true;
  Text& countdown = Label(e, duel, "CountdownText", "", theme::kTypeLabel, {0, -680}, {900, 60}, theme::kInkOnDark);

  std::vector<Text*> labels;
  // The segments' labels are the server's prizes, filled when the duel starts.
  WheelFace& face = PrizeWheel(e, duel, "DuelWheel", kMaxSegments, labels, -1110, 660);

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
  wheel.Status = &Label(e, duel, "DuelStatus", "", theme::kTypeCaption, {0, -1480}, {900, 50}, theme::kGoldLight);

  // Spin (or the last spin after a stop) on the left, the stop beside it.
  Button& spin = ButtonWith(e, duel, "SpinButton", "Spin", {-170, -1600}, [&wheel] { wheel.Spin(); }, {440, 150});
  wheel.data.SpinButton = &spin.gameObject();
  Button& stop = ButtonWith(e, duel, "Exit", "Last Spin", {275, -1600}, [&wheel] { wheel.DontWannaPlay(); }, {330, 150},
                            ButtonKind::Quiet);
  wheel.LastORExit = stop.gameObject().GetComponentInChildren<Text>();
  wheel.data.Exit = &stop.gameObject();
  Button& last = ButtonWith(e, duel, "DontPlay", "Last Spin", {-170, -1600}, [&wheel] { wheel.DontWannaPlay(); },
                            {440, 150}, ButtonKind::Secondary);
  wheel.data.DontPlay = &last.gameObject();
  // The duel's state decides which buttons show, from its start.
  for (GameObject* b : {wheel.data.SpinButton, wheel.data.Exit, wheel.data.DontPlay}) b->SetActive(false);

  wheel.coinsManager = &CoinFlights(e, duel);

  // The result: net coins and three stars.
  Layer& result = Dialog(e, canvas, "WinCanvers", {920, 760});
  GameObject& resultCard = result.gameObject();
  Title(e, resultCard, "ResultTitle", "Match over", {0, -90}, {860, 100});
  wheel.data.WinSprite = theme::kGold;
  wheel.data.LossSprite = theme::kDisabledFill;
  const float starX[3] = {-230, 0, 230};
  const float starY[3] = {-300, -260, -300};
  for (int i = 0; i < 3; ++i)
    wheel.data.ThreeStart[static_cast<size_t>(i)] =
        &IconAt(e, resultCard, ("Star" + std::to_string(i)).c_str(), Icon::Star, {starX[i], starY[i]}, 200,
                theme::kDisabledFill);
  wheel.data.ResultCoinText =
      &Label(e, resultCard, "ResultCoinText", "", theme::kTypeHeading, {0, -480}, {860, 90}, theme::kInk);
  wheel.data.ResultCoinText->bold = true;
  Label(e, resultCard, "ResultNote", "Back to the menu in a moment", theme::kTypeCaption, {0, -600}, {860, 56},
        theme::kInkMuted);
  wheel.data.WinCanvers = &resultCard;
  resultCard.SetActive(false);

  // Until the opponent is in the room.
  Layer& searching = Overlay(e, canvas, "SearchingPanel");
  GameObject& searchCard = Card(e, searching.gameObject(), "SearchingCard", {0, 0}, {860, 420}, {0.5f, 0.5f});
  IconAt(e, searchCard, "SearchingIcon", Icon::Coin, {0, -110}, 130, theme::kGold);
  Text& searchText = Label(e, searchCard, "SearchingText", SearchingAnimation::kBase, theme::kTypeHeading, {0, -250},
                           {800, 80});
  Label(e, searchCard, "SearchingHint", "Looking for an opponent for a coin duel", theme::kTypeCaption, {0, -330},
        {800, 56}, theme::kInkMuted);
  searchCard.AddComponent<SearchingAnimation>().Text_ = &searchText;
  BuildReconnectPanel(e, canvas, {{0.5f, 1}, {250, -470}, {470, 340}});  // over the opponent's card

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
  match.OnMatchStarted.Add([searchObject, duelObject, &wheel] {
    searchObject->SetActive(false);
    duelObject->SetActive(true);
    wheel.Initialize();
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
