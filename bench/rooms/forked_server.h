#pragma once
// khela-server's core, room service and WebSocket front in a child process on a free
// loopback port, so the players of a benchmark (in this process) and the server do
// not share a heap: the child's resident memory is the server's alone. Forked before
// this process starts any thread of its own.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "server/rooms/lobby.h"

namespace khela {
class ServerCore;
namespace rooms {
class RoomService;
}
}  // namespace khela

namespace khela::bench {

class ForkedServer {
 public:
  // `setup` runs in the child on the installed service (room logic kinds, say).
  using Setup = std::function<void(ServerCore&, rooms::RoomService&)>;
  explicit ForkedServer(rooms::LobbyLimits limits, Setup setup = {});  // throws std::runtime_error
  ~ForkedServer();
  ForkedServer(const ForkedServer&) = delete;
  ForkedServer& operator=(const ForkedServer&) = delete;

  uint16_t port() const { return port_; }
  // The server process's resident memory (VmRSS), in bytes.
  int64_t ResidentBytes() const;

 private:
  pid_t pid_ = -1;
  uint16_t port_ = 0;
  std::string dir_;
};

}  // namespace khela::bench
