#pragma once
// MatchRoom: what the board asks of the multiplayer room it may be played in. The room
// client implements it and installs it in the engine's RoomLink; with nothing installed
// the board plays on this device alone and every send does nothing.
#include <functional>
#include <memory>

namespace khela {

class Engine;

class MatchRoom {
 public:
  virtual ~MatchRoom() = default;
  virtual bool InRoom() const = 0;
  // 1 for the first player of the room, 2 for the second; 0 outside a room.
  virtual int LocalActorNumber() const = 0;
  // "RPCRoll" with the face, to the other players.
  virtual void SendRoll(int face) = 0;
  // "SendToken" with the world point of a tap, to the other players.
  virtual void SendToken(float x, float y) = 0;
  // Whether the room's server draws the faces: a throw then asks it (AskRoll) and the
  // die shows the face the server sends back, instead of drawing one and sending it.
  virtual bool ServerThrows() const { return false; }
  // Asks for this device's throw; `refused` runs when the server will not throw.
  virtual void AskRoll(std::function<void()> refused) { (void)refused; }
};

// Per-engine slot for the current room (engine.Get<RoomLink>()).
class RoomLink {
 public:
  explicit RoomLink(Engine&) {}
  std::shared_ptr<MatchRoom> room;

  bool InRoom() const { return room && room->InRoom(); }
  int LocalActorNumber() const { return InRoom() ? room->LocalActorNumber() : 0; }
};

}  // namespace khela
