#pragma once
// Whether the board may act on this frame's pointer press or key. A panel or dialog
// opened over the board (any open interface layer, or an object carrying BoardCover
// while it is shown) takes all of them, and so does any interface widget that stops the
// pointer where the press lands: a tap on the end-game question never reaches the token
// drawn under it.
#include "platform/engine/component.h"

namespace khela {

class Engine;

// Marks a panel that covers the board while it is shown.
class BoardCover : public Component {};

// True when an interface layer is open or some BoardCover is shown.
bool BoardCovered(Engine& engine);
// A press at the pointer may reach the board: nothing covers it and no widget stops it.
bool BoardTakesPointer(Engine& engine);
// A key may reach the board: nothing covers it.
bool BoardTakesKeys(Engine& engine);

}  // namespace khela
