#pragma once
// The duel's screen in the match scene: the searching panel until an opponent is in the
// room, then the two players with their net coins and turn, the prize wheel, the spin
// and stop buttons, the idle countdown and the result with its three stars.
namespace khela {

class Engine;

void BuildDuelScene(Engine& engine);

}  // namespace khela
