#pragma once
// The in-process link of the tests: a Transport that hands each frame straight to a
// ServerConnection of a ServerCore in the same process (same server code, no socket).
// The core answers synchronously inside Send; the client queues what arrives for
// its main thread, so nothing re-enters the core.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/client/transport.h"

namespace khela {

class ServerCore;
class ServerConnection;

class InProcessTransport final : public Transport {
 public:
  // A refusing transport never connects: Start reports Closed (Unreachable).
  explicit InProcessTransport(ServerCore& core, bool refuse = false);
  ~InProcessTransport() override;

  void Start(FrameHandler onFrame, StateHandler onState) override;
  bool Send(std::string frame) override;
  void Close() override;

  // The server side drops the link (as a dead socket would): the client sees LinkLost,
  // and frames held back are lost with it.
  void Drop();
  // The client's side goes (LinkLost) while the server's side stays up, as a phone whose
  // network went leaves a socket the server notices only later. Returns the server's
  // side: closing it is the server noticing.
  std::shared_ptr<ServerConnection> Sever();
  // Holds back what the server sends (as a slow link would) until Release.
  void Hold();
  void Release();
  // How many frames the client has sent (a test's proof that nothing went out).
  size_t framesSent() const { return sent_; }

 private:
  void End(const Error& why);

  ServerCore& core_;
  bool refuse_;
  struct Shared {
    std::mutex mu;
    FrameHandler onFrame;  // cleared when the transport goes
    bool hold = false;
    std::vector<std::string> held;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  StateHandler onState_;
  std::shared_ptr<ServerConnection> conn_;
  bool ended_ = false;
  size_t sent_ = 0;
};

}  // namespace khela
