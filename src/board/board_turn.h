#pragma once
// BoardTurn: what the pieces of one engine's board share about the turn, one per engine
// (engine.Get<BoardTurn>()). The relay hub above the board (ReciveData) decides every
// frame whether this device's player may act and keeps the list of tokens; a token tapped
// here raises onLocalTap, which the hub passes on to the other players. The board itself
// never knows whether it is played in a room.
#include <algorithm>
#include <vector>

#include "platform/engine/event.h"

namespace khela {

class Engine;
class Token;

struct BoardTurn {
  explicit BoardTurn(Engine&) {}

  // True while this device's player may act: a tap on a token or a throw of a die
  // counts only then. Keeps its last value after the board scene is left.
  bool canTurn = false;
  // Every token of the board; each adds itself when it starts and leaves when destroyed.
  std::vector<Token*> tokens;
  // A person tapped a token in selection mode here, at this world point; raised before
  // the token's own onTokenSelected.
  Event<float, float> onLocalTap;

  void Add(Token* token) { tokens.push_back(token); }
  void Remove(Token* token) { std::erase(tokens, token); }
};

}  // namespace khela
