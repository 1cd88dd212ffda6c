/*
 * Builds the menu's online entries and wires them to one CustomMatch component, which carries out
 * the actions behind the buttons. BuildMatchEntry first creates that component, then builds the
 * windows around it, storing in it pointers to the fields, labels and windows it works with. The
 * private room, waiting, loading and board windows are hidden as soon as they are built; the
 * tiles, made last, open the first and the last of these. The board window's callbacks share one
 * heap-held choice and one set of button pointers, so a press on a stake restyles the whole
 * window.
 */
#include "scenes/match_entry_ui.h"

#include <array>
#include <memory>
#include <string>

#include "online/custom_match.h"
#include "online/pop_up_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layer.h"
#include "platform/ui/text.h"
#include "scenes/dismiss_control.h"
#include "scenes/menu_tile.h"
#include "scenes/ui_kit.h"

namespace khela {

using namespace ui_kit;

namespace {

// The board match's choices, kept while the window is open.
struct BoardChoice {
  // The starting values must also appear in kStakes and kPlayerCounts, because refresh finds the
  // button to highlight by equality.
  int stake = 100;
  int players = 2;
};

// Keep these in ascending order: refresh takes the last covered entry as the largest.
constexpr std::array<int, 3> kStakes = {100, 250, 500};
// The board on a device plays Blue (actor 1) against Green (actor 2): rooms of two.
constexpr std::array<int, 1> kPlayerCounts = {2};

// Stored in popUpData as the factory for messages. The label starts empty, and the returned
// manager's PopUp pointer is the way to its text.
PopUpManager& MakePopUp(Engine& e, GameObject& parent) {
  Layer& layer = Dialog(e, parent, "PopUpMassage", {860, 480});
  GameObject& card = layer.gameObject();
  PopUpManager& manager = card.AddComponent<PopUpManager>();
  // Escape and the OK button both go through DestroyThis, so a message closes the same way by
  // either route.
  layer.onEscape = [&manager] { manager.DestroyThis(); };
  IconAt(e, card, "PopUpIcon", Icon::Coin, {0, -90}, 100, theme::kGold);
  manager.PopUp = &Label(e, card, "PopUp", "", theme::kTypeHeading, {0, -215}, {780, 110});
  manager.PopUp->bold = true;
  Button& ok = ButtonWith(e, card, "PopUpClose", "OK", {0, -370}, [&manager] { manager.DestroyThis(); }, {420, 132});
  SetDefaultButton(card, ok);
  return manager;
}

}  // namespace

// The callbacks made here outlive the call. What they capture by reference are the scene's objects
// and not local variables, so those objects must last as long as the buttons do.
CustomMatch& BuildMatchEntry(Engine& e, GameObject& canvas, GameObject& hero, GameObject& tiles) {
  CustomMatch& match = e.CreateObject("CustomMatch").AddComponent<CustomMatch>();
  GameObject& popUps = Group(e, canvas, "PopUps");
  match.popUpData.Parant = &popUps;
  match.popUpData.PopUpMassage = MakePopUp;

  // Private room: create one, or join a friend's by its code.
  Layer& privateRoom = Dialog(e, canvas, "PrivateRoomWindow", {920, 880});
  GameObject& room = privateRoom.gameObject();
  Title(e, room, "PrivateRoomTitle", "Private room", {0, -80}, {640, 100});
  Label(e, room, "PrivateRoomHint", "Play a coin duel with a friend", theme::kTypeCaption, {0, -160}, {860, 56},
        theme::kInkMuted);
  ButtonWith(e, room, "CreateRoom", "Create a room", {0, -280}, [&match] { match.CreateRoom(); });
  Label(e, room, "JoinHint", "or type your friend's room code", theme::kTypeCaption, {0, -420}, {860, 56},
        theme::kInkMuted);
  // The match gets a pointer to the field itself, and both room buttons call it without arguments.
  match.RoomID = &Field(e, room, "RoomID", "Room code", {0, -530});
  Button& join = ButtonWith(e, room, "JoinRoom", "Join", {0, -680}, [&match] { match.JoinRoom(); }, {640, 132},
                            ButtonKind::Secondary);
  SetDefaultButton(room, join);
  match.ErrorText = &Label(e, room, "ErrorText", "", theme::kTypeCaption, {0, -790}, {860, 90}, theme::kDanger);
  DismissControl(e, room, "ClosePrivateRoom", [&room] { room.SetActive(false); });
  room.SetActive(false);

  // The creator waits here with the code on show.
  Layer& waiting = Dialog(e, canvas, "WatingWindow", {920, 760}, {0, 0}, [&match] { match.CloseRoom(); });
  // Leaving this window has to go through the match: the callback given to Dialog and the button
  // below both call CloseRoom, and there is no dismiss control that would merely hide the window.
  GameObject& wait = waiting.gameObject();
  Title(e, wait, "WatingTitle", "Your room code", {0, -90}, {860, 100});
  GameObject& codeBox = Panel(e, wait, "InviteCodeBox", theme::kSurfaceSunken, {0.5f, 1}, {0, -250}, {760, 150});
  match.InviteCode = &Label(e, codeBox, "InviteCode", "", theme::kTypeTitle, {0, -75}, {740, 120}, theme::kGoldDeep);
  match.InviteCode->bold = true;
  Label(e, wait, "WatingText", "Waiting for your friend to join...", theme::kTypeCaption, {0, -420}, {860, 56},
        theme::kInkMuted);
  ButtonWith(e, wait, "CloseRoom", "Close room", {0, -600}, [&match] { match.CloseRoom(); }, {520, 132},
             ButtonKind::Quiet);
  match.WatingWindow = &wait;
  wait.SetActive(false);

  // Joining by code.
  Layer& loading = Overlay(e, canvas, "Loading");
  GameObject& loadingCard = Card(e, loading.gameObject(), "LoadingCard", {0, 0}, {760, 300}, {0.5f, 0.5f});
  // The icon sits in a group of its own, and the match is given the group, so it can handle the
  // symbol apart from the card and its text.
  GameObject& circle = Group(e, loadingCard, "LoadingCercal");
  IconAt(e, circle, "LoadingIcon", Icon::Refresh, {0, -90}, 110, theme::kTeal);
  Label(e, loadingCard, "LoadingText", "Joining the room...", theme::kTypeHeading, {0, -210}, {700, 80});
  match.Loading = &loading.gameObject();
  match.LoadingCercal = &circle;
  loading.gameObject().SetActive(false);

  // The board match for coins: the stake and the players per room.
  auto choice = std::make_shared<BoardChoice>();
  Layer& boardWindow = Dialog(e, canvas, "OnlineBoardWindow", {920, 800});
  GameObject& board = boardWindow.gameObject();
  Title(e, board, "OnlineBoardTitle", "Board for coins", {0, -80}, {640, 100});
  Label(e, board, "StakeLabel", "Stake", theme::kTypeLabel, {0, -180}, {860, 56}, theme::kInkMuted);
  Label(e, board, "PlayersLabel", "Players", theme::kTypeLabel, {0, -420}, {860, 56}, theme::kInkMuted);
  // Shared arrays, because refresh is copied into the button callbacks before the buttons exist.
  // Every copy sees the pointers filled in later. The entries start null and refresh dereferences
  // them unchecked, so it must not run until both loops below are done.
  auto stakeButtons = std::make_shared<std::array<Button*, kStakes.size()>>();
  auto countButtons = std::make_shared<std::array<Button*, kPlayerCounts.size()>>();
  auto play = std::make_shared<Button*>(nullptr);
  Text& noStake = Label(e, board, "NoStakeCovered", "Not enough coins for any stake", theme::kTypeCaption, {0, -372},
                        {860, 44}, theme::kDanger);
  // Only the stakes the balance covers are offered (the server seats nobody who cannot
  // pay): a chosen stake the balance no longer covers gives way to the largest one it does.
  auto refresh = [&match, &noStake, choice, stakeButtons, countButtons, play] {
    // Zero stands for "no stake is covered", which works because no real stake is zero.
    int covered = 0;
    for (int stake : kStakes)
      if (match.Covers(stake)) covered = stake;
    // If 100 and 250 are covered but 500 is not, covered ends at 250 and a chosen 500 becomes 250.
    // With nothing covered the choice is left as it was, and the test on covered below keeps it
    // from being highlighted.
    if (!match.Covers(choice->stake) && covered != 0) choice->stake = covered;
    for (size_t i = 0; i < kStakes.size(); ++i) {
      Button& b = *(*stakeButtons)[i];
      Style(b, kStakes[i] == choice->stake && covered != 0 ? ButtonKind::Primary : ButtonKind::Quiet);
      b.interactable = match.Covers(kStakes[i]);
    }
    // Play is created after refresh is defined, hence the extra pointer level and the null check.
    if (*play) (*play)->interactable = covered != 0;
    noStake.gameObject().SetActive(covered == 0);
    for (size_t i = 0; i < kPlayerCounts.size(); ++i)
      Style(*(*countButtons)[i], kPlayerCounts[i] == choice->players ? ButtonKind::Secondary : ButtonKind::Quiet);
  };
  for (size_t i = 0; i < kStakes.size(); ++i) {
    // A fresh constant per pass, captured by value, so each button keeps its own stake. The three
    // buttons land at x = -280, 0 and 280; a fourth stake would need a new layout.
    const int stake = kStakes[i];
    (*stakeButtons)[i] = &ButtonWith(e, board, ("Stake" + std::to_string(stake)).c_str(), std::to_string(stake),
                                     {-280.0f + 280.0f * static_cast<float>(i), -270},
                                     [choice, refresh, stake] { choice->stake = stake; refresh(); }, {250, 132});
  }
  for (size_t i = 0; i < kPlayerCounts.size(); ++i) {
    // The row centres itself for any count: one entry sits at x = 0, two would sit at -150 and
    // 150.
    const int players = kPlayerCounts[i];
    (*countButtons)[i] = &ButtonWith(e, board, ("Players" + std::to_string(players)).c_str(), std::to_string(players),
                                     {300.0f * (static_cast<float>(i) - (kPlayerCounts.size() - 1) / 2.0f), -510},
                                     [choice, refresh, players] { choice->players = players; refresh(); }, {260, 132});
  }
  *play = &ButtonWith(e, board, "OnlineBoardPlay", "Find a match", {0, -690},
             [&match, &board, choice] {
               // The window goes away before the match starts. The stake and players are read at
               // the press, so they are the latest choice and not the ones from build time.
               board.SetActive(false);
               match.StartBoardMatch(choice->stake, choice->players);
             });
  // The first run, possible now that all the button pointers are set; it gives the buttons their
  // initial styles and enabled states.
  refresh();
  DismissControl(e, board, "CloseOnlineBoard", [&board] { board.SetActive(false); });
  board.SetActive(false);

  // The duel on the hero card, the other online entries first in the play grid.
  HeroTile(e, hero, "PublicMatch", "Duel for coins", "Spin the wheel against a player", MenuIcon::Duel,
           [&match] { match.StartOnlineMatch(); });
  MenuTile(e, tiles, "PrivateRoom", "Private room", MenuIcon::PrivateRoom, ButtonKind::Secondary,
           [&room] { room.SetActive(true); });
  MenuTile(e, tiles, "OnlineBoard", "Board for coins", MenuIcon::BoardForCoins, ButtonKind::Primary, [&board, refresh] {
    // The balance may have changed since the window was built or last open, so the offered stakes
    // are worked out again on each opening.
    board.SetActive(true);
    refresh();  // the balance as it is now
  });
  return match;
}

}  // namespace khela
