#pragma once
// The main menu's online entries: the tiles (a public duel for coins, a private room, a
// board match for coins), the private room's window (create, or join by code), the
// creator's waiting window, the joining screen, the board match's stake and player
// choice, and the shared pop-up message.
namespace khela {

class CustomMatch;
class Engine;
class GameObject;

// Puts the duel on `hero` (the menu's hero card box), the other tiles in `tiles` (the
// menu's play grid) and the windows on `canvas`.
CustomMatch& BuildMatchEntry(Engine& engine, GameObject& canvas, GameObject& hero, GameObject& tiles);

}  // namespace khela
