#pragma once
// ServerPlaceHolder: the network relay of one die. Sends the local player's throw to the
// other players and replays a received throw once this device shows the same die.
#include "platform/engine/component.h"

namespace khela {

class Dice;

class ServerPlaceHolder : public Component {
 public:
  Dice* dice = nullptr;  // scene data: set by Watch

  // Relays `die`: its throws drawn here are sent (CallRoll), received ones replayed on it.
  void Watch(Dice& die);

  // Sends "RPCRoll" with the face (nothing outside a room).
  void CallRoll(int i);
  // Handler of a received "RPCRoll".
  void RPCRoll(int i);

 private:
  Routine WaitAndRoll(int i);
};

}  // namespace khela
