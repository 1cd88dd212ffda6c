/*
 * Polls the room client each frame and shows at most one of two notices: the layer for this
 * device's own lost link, or else the card for another member's. The builder makes both inactive
 * and hands them to a watcher on an object of its own. The watcher must not sit on either notice,
 * since hiding that notice would also stop the updates that reopen it.
 */
#include "scenes/reconnect_panel.h"

#include <algorithm>
#include <string>

#include "platform/client/rooms/room_client.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/rounded_box.h"
#include "platform/ui/layer.h"
#include "platform/ui/text.h"
#include "scenes/ui_kit.h"

namespace khela {

using namespace ui_kit;

namespace {
// Runs every frame, so SetActive is called only when the state really changes; a null object is
// skipped.
void Show(GameObject* o, bool shown) {
  if (o && o->activeSelf() != shown) o->SetActive(shown);
}
std::string SecondsLeft(int seconds) { return std::to_string(seconds) + " s left"; }
}  // namespace

void ReconnectPanel::OnUpdate() {
  RoomClient* rooms = RoomClient::Of(engine());
  const bool mine = rooms && rooms->Reconnecting();
  // The text is set before the layer is shown, so it does not open with an empty or stale count.
  if (mine && ownSeconds) ownSeconds->text = SecondsLeft(rooms->ReconnectSecondsLeft());
  Show(own, mine);
  // The opponent whose seat has the least time left, when any is away.
  int away = -1;
  // This device's own loss takes precedence: while it is reconnecting, away stays -1 and the card
  // is hidden.
  if (rooms && !mine && rooms->InRoom())
    for (const RoomPlayer& p : rooms->Players())
      if (p.actor != rooms->LocalActorNumber() && rooms->IsAway(p.actor)) {
        const int left = rooms->AwaySecondsLeft(p.actor);
        // -1 stands for nobody away, so the first time found is taken as it is; a plain minimum
        // would stay at -1. With 12 and 7 seconds left, away goes -1, 12, 7.
        away = away < 0 ? left : std::min(away, left);
      }
  if (away >= 0 && otherSeconds) otherSeconds->text = SecondsLeft(away);
  Show(other, away >= 0);
}

ReconnectPanel& BuildReconnectPanel(Engine& e, GameObject& canvas, const AwayCardPlace& away) {
  ReconnectPanel& panel = e.CreateObject("ReconnectWatch").AddComponent<ReconnectPanel>();

  Layer& own = Overlay(e, canvas, "ReconnectingPanel");
  GameObject& card = Card(e, own.gameObject(), "ReconnectingCard", {0, 0}, {860, 500}, {0.5f, 0.5f});
  IconAt(e, card, "ReconnectingIcon", Icon::Refresh, {0, -70}, 120, theme::kTeal);
  Title(e, card, "ReconnectingText", "Reconnecting...", {0, -215}, {800, 90}, theme::kTypeHeading);
  Text& ownSeconds = Label(e, card, "ReconnectingSeconds", "", theme::kTypeLabel, {0, -315}, {800, 60}, theme::kGoldDeep);
  ownSeconds.bold = true;
  Label(e, card, "ReconnectingHint", "Your seat is kept until then", theme::kTypeCaption, {0, -395}, {800, 56},
        theme::kInkMuted);
  own.gameObject().SetActive(false);
  panel.own = &own.gameObject();
  panel.ownSeconds = &ownSeconds;

  // A card of its own size where the screen wants it; presses go through it.
  const Vec2 size = away.size;
  GameObject& other = Card(e, canvas, "OpponentAwayCard", away.position, size, away.anchor);
  // The rows are fractions of the card's height, down from its top, so they follow the size the
  // screen asks for: at the default 320 they sit at -64, -176 and about -269.
  IconAt(e, other, "OpponentAwayIcon", Icon::Refresh, {0, -size.y * 0.2f}, 84, theme::kTeal);
  Text& otherText = Label(e, other, "OpponentAwayText", "Your opponent is reconnecting", theme::kTypeLabel,
                          {0, -size.y * 0.55f}, {size.x - 40, 100});
  otherText.bold = true;
  Text& otherSeconds = Label(e, other, "OpponentAwaySeconds", "", theme::kTypeLabel, {0, -size.y * 0.84f},
                             {size.x - 40, 56}, theme::kGoldDeep);
  otherSeconds.bold = true;
  if (RoundedBox* fill = other.GetComponent<RoundedBox>()) fill->raycastTarget = false;
  other.SetActive(false);
  panel.other = &other;
  panel.otherSeconds = &otherSeconds;
  return panel;
}

}  // namespace khela
