#include "scenes/online_board_ui.h"

#include "match/dice.h"
#include "match/dice_manager.h"
#include "match/match_result.h"
#include "online/board_relay.h"
#include "online/recive_data.h"
#include "online/server_place_holder.h"
#include "online/server_starter.h"
#include "online/win_manager.h"
#include "platform/client/rooms/network_view.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/layer.h"
#include "platform/ui/text.h"
#include "scenes/coin_arrival.h"
#include "scenes/reconnect_panel.h"
#include "scenes/result_card.h"
#include "scenes/ui_kit.h"
#include "shell/game_sounds.h"
#include "shell/searching_animation.h"

namespace khela {

using namespace ui_kit;

void BuildOnlineBoard(Engine& e, GameObject& canvas, ReciveData& hub, TokenManager& tokens, MatchResult& result) {
  // The server decides the match: the board's own result screen stays closed.
  result.resultPanel = nullptr;
  result.resultText = nullptr;

  GameObject& relayObject = e.CreateObject("BoardRelay");
  NetworkView& view = relayObject.AddComponent<NetworkView>();
  BoardRelay& relay = relayObject.AddComponent<BoardRelay>();
  relay.Bind(view);
  relay.hub = &hub;
  relay.tokens = &tokens;
  for (ServerPlaceHolder* p : e.FindComponents<ServerPlaceHolder>(true))
    for (size_t k = 0; k < hub.Alldice.size() && k < 4; ++k)
      if (p->dice && &p->dice->gameObject() == hub.Alldice[k]) relay.placeHolders[k] = p;
  relay.Install();
  if (DiceManager* dice = e.FindComponent<DiceManager>(true)) relay.Watch(*dice);

  // A match for coins is Blue against Green: whichever way this device sees the board,
  // the yards at the lower right and the upper left have no player, so the turn's
  // countdown takes the lower right's place and the server's refusals the upper left's.
  GameObject& bar = Panel(e, canvas, "CountdownBar", theme::kInk.WithAlpha(0.85f), {0.5f, 0}, {270, 265}, {460, 100});
  relay.Countdown = &Label(e, bar, "CountdownText", "", theme::kTypeLabel, {0, -50}, {430, 80}, theme::kInkOnDark);
  relay.Countdown->wrap = false;
  relay.Countdown->shrinkToFit = true;
  relay.Status = &Label(e, canvas, "BoardStatus", "", theme::kTypeCaption, {-270, -345}, {470, 150}, theme::kGoldLight);
  // Lines over the board: taps go through them to the dice and tokens.
  bar.GetComponent<ImageWidget>()->raycastTarget = false;
  relay.Countdown->raycastTarget = false;
  relay.Status->raycastTarget = false;

  // What the server decided.
  Layer& win = Dialog(e, canvas, "WinCanvas", {900, 860});
  win.closesOnEscape = false;
  GameObject& card = win.gameObject();
  WinManager& manager = e.CreateObject("WinManager").AddComponent<WinManager>();
  manager.WinCanvas = &card;
  manager.WinRoLossText = &Label(e, card, "WinRoLossText", "", theme::kTypeLabel, {0, -60}, {840, 56}, theme::kInkMuted);
  manager.WinRoLossText->bold = true;
  // "You won!" / "You lost" and the stake signed; the win's sound is the manager's own.
  ResultMoment& moment = AddResultMoment(e, card, -170);
  moment.playsWinSound = false;
  // The stake's coins fly from the amount to the balance display (a loss shows "-N").
  manager.OnResult.Add([&e, &moment](int32_t net) {
    moment.Show(net);
    if (CoinArrival* arrival = CoinArrival::Of(e)) arrival->Land(moment.amount->rect().Center(), net);
  });
  manager.Coin = &Label(e, card, "Coin", "", theme::kTypeBody, {0, -450}, {840, 64}, theme::kInk);
  manager.Coin->bold = true;
  manager.WinSFX = GameSounds::Get().win;
  ButtonWith(e, card, "NextButton", "Menu", {-200, -680}, [&manager] { manager.NextButton(); }, {360, 132},
             ButtonKind::Quiet);
  ButtonWith(e, card, "ResetMatch", "Play again", {200, -680}, [&manager] { manager.ResetMatch(); }, {360, 132});
  card.SetActive(false);
  relay.winManager = &manager;

  // Until the room holds its players.
  Layer& waiting = Overlay(e, canvas, "WatingWindow");
  GameObject& waitCard = Card(e, waiting.gameObject(), "WatingCard", {0, 0}, {860, 520}, {0.5f, 0.5f});
  IconAt(e, waitCard, "WatingIcon", Icon::Person, {0, -110}, 130, theme::kTeal);
  Text& searching =
      Label(e, waitCard, "SearchingText", SearchingAnimation::kBase, theme::kTypeHeading, {0, -250}, {800, 80});
  waitCard.AddComponent<SearchingAnimation>().Text_ = &searching;
  Text& status = Label(e, waitCard, "WatingText", "Waiting for the other players", theme::kTypeCaption, {0, -330},
                       {800, 56}, theme::kInkMuted);
  ServerStarter& starter = e.CreateObject("ServerStarter").AddComponent<ServerStarter>();
  starter.WatingWindow = &waiting.gameObject();
  starter.WatingText = &status;
  starter.PlayerJoinSFX = GameSounds::Get().myTurn;
  BuildReconnectPanel(e, canvas);
  ButtonWith(e, waitCard, "LeaveWating", "Leave", {0, -430}, [&starter] { starter.DisConnectFromServer(); },
             {420, 132}, ButtonKind::Quiet);
}

}  // namespace khela
