#pragma once
// One client connection to the core: the WebSocket front holds one per socket,
// tests hold them directly (the in-process connection).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "server/base/session.h"

namespace khela {

class ServerCore;
struct CoreHandle;

using PushFn = std::function<void(std::string frame)>;

class ServerConnection {
 public:
  ~ServerConnection();
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;

  // Handles one request frame. Before returning, the response (and events this
  // request caused, here and on other connections) has gone to the push functions.
  // Thread-safe; push functions must not call back into the core synchronously.
  void Receive(std::string_view frame);
  // Answers a frame that cannot be taken (too large, binary) with a failure carrying
  // "id": null, counted like any refused request; the connection stays usable.
  void Refuse(int code, std::string_view message);
  // The same without waiting for a write's commit: returns true when the response
  // is out; false when it will be, and then `done` runs (on another thread). A
  // connection's next frame should follow its `done`, to keep its order.
  bool Receive(std::string_view frame, std::function<void()> done);
  // Ends listeners, runs the close handlers. Idempotent; later Receive calls are ignored.
  void Close();

  ConnectionId id() const { return id_; }
  bool closed() const;
  // A copy of the current session (player id, admin flag).
  Session session() const;

 private:
  friend class ServerCore;
  ServerConnection(std::shared_ptr<CoreHandle> handle, ConnectionId id) : handle_(std::move(handle)), id_(id) {}
  std::shared_ptr<CoreHandle> handle_;  // outlives the core; empty once it is gone
  ConnectionId id_;
};

}  // namespace khela
