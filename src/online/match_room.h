#pragma once
// MatchRoom: what the board asks of the multiplayer room it may be played in. The room
// client implements it and installs it in the engine's RoomLink; with nothing installed
// the board plays on this device alone and every send does nothing.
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
