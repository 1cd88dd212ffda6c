#include "online/server_place_holder.h"

#include "board/match_room.h"
#include "match/dice.h"
#include "platform/engine/engine.h"

namespace khela {

void ServerPlaceHolder::Watch(Dice& die) {
  dice = &die;
  Ref<ServerPlaceHolder> self(this);
  die.onThrowDrawn.Add([self](int face) {
    if (ServerPlaceHolder* relay = self.get()) relay->CallRoll(face);
  });
}

void ServerPlaceHolder::CallRoll(int i) {
  RoomLink& link = engine().Get<RoomLink>();
  if (link.InRoom()) link.room->SendRoll(i);
}

void ServerPlaceHolder::RPCRoll(int i) {
  // This device's own throw, drawn by the room's server: the die already rolls.
  if (dice && dice->AwaitingFace()) return dice->TakeFace(i);
  StartRoutine(WaitAndRoll(i));
}

Routine ServerPlaceHolder::WaitAndRoll(int i) {
  // The board here may still be finishing the previous turn or throw: wait until it
  // shows this die open for a throw.
  while (!dice || !dice->gameObject().activeInHierarchy() || !dice->EnableUserInteraction() || dice->Rolling())
    co_await NextFrame();
  dice->StartRoutine(dice->RPCRollCrotoin(i));
}

}  // namespace khela
