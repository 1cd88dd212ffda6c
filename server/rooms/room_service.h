#pragma once
// The room service inside khela-server: the "room.*" ops over the lobby, the
// connection-closed hook that takes a dropped member out of its room, and the
// RoomHost that lends room logic the server's random draws and wallet transfers.
#include <memory>
#include <string>

#include "server/rooms/lobby.h"

namespace khela {
class ServerCore;
}

namespace khela::rooms {

class RoomService {
 public:
  // Registers the ops and the close hook on `core`. Room logic kinds are added by the
  // modules that own them (lobby().RegisterLogic); none is built in, so no room
  // behaviour that books coins exists unless a module registers it. The core keeps
  // the service alive through its handlers.
  static std::shared_ptr<RoomService> Install(ServerCore& core, LobbyLimits limits = {});
  // Stakes still held in pots (a server stopped during a match) go back to their players,
  // a ledger row each (reason "board.refund"); Install runs it. Returns the pots refunded.
  static int RefundOpenPots(ServerCore& core);

  Lobby& lobby() { return *lobby_; }
  // The lobby's counters as Prometheus text, for /metrics.
  std::string MetricsText() const { return lobby_->MetricsText(); }

  ~RoomService();

 private:
  class Host;
  RoomService(ServerCore& core, LobbyLimits limits);
  void RegisterOps(const std::shared_ptr<RoomService>& self);

  ServerCore& core_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<Lobby> lobby_;
};

}  // namespace khela::rooms
