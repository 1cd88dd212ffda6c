#include "online/server_place_holder.h"

#include "match/dice.h"
#include "online/match_room.h"
#include "platform/engine/engine.h"

namespace khela {

void ServerPlaceHolder::CallRoll(int i) {
  RoomLink& link = engine().Get<RoomLink>();
  if (link.InRoom()) link.room->SendRoll(i);
}

void ServerPlaceHolder::RPCRoll(int i) { StartRoutine(WaitAndRoll(i)); }

Routine ServerPlaceHolder::WaitAndRoll(int i) {
  // The board here may still be finishing the previous turn: wait until it shows this die.
  while (!dice || !dice->gameObject().activeInHierarchy()) co_await NextFrame();
  dice->StartRoutine(dice->RPCRollCrotoin(i));
}

}  // namespace khela
