#pragma once
// What a match screen shows while a link is down. This device's link down: a full-screen
// layer, "Reconnecting..." with the seconds its seat is still held, over the match, which
// waits under it (the layer takes every press). Another member's link down: a card where
// the screen puts it (over the opponent's own card in the duel) saying the opponent is
// reconnecting, with the seconds their seat is held; presses go through it, the match goes
// on under it, and the card goes when they are back (or gone).
// Both count down on the engine's clock from what the room client knows.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace khela {

class Engine;
class GameObject;
class Text;

class ReconnectPanel : public Component {
 public:
  GameObject* own = nullptr;    // the layer of this device's lost link
  Text* ownSeconds = nullptr;
  GameObject* other = nullptr;  // the card of an opponent's lost link
  Text* otherSeconds = nullptr;

 protected:
  void OnUpdate() override;
};

// Where the opponent's card goes: `size` at `position` from the canvas's `anchor`.
struct AwayCardPlace {
  Vec2 anchor{0.5f, 0.5f};
  Vec2 position{0, 0};
  Vec2 size{520, 320};
};

// Adds both to a match screen's canvas, closed; returns the component that opens them.
ReconnectPanel& BuildReconnectPanel(Engine& engine, GameObject& canvas, const AwayCardPlace& away = {});

}  // namespace khela
