#pragma once
// Transport: carries text frames (one JSON object each) between the app and khela-server.
// The WebSocket transport runs its I/O on a worker thread; the in-process transport of
// the tests calls straight into a server core. Either way the handlers may run on any
// thread, so their owner (ServiceConnection) only queues what they deliver for the
// main thread. A transport does not reconnect: once Closed it stays closed.
#include <functional>
#include <string>

#include "platform/engine/error.h"
#include "platform/services/service_channel.h"

namespace khela {

class Transport {
 public:
  using FrameHandler = std::function<void(std::string frame)>;
  // Called with Open once the link is up, and with Closed (and why) when it failed or ended.
  using StateHandler = std::function<void(LinkState state, const Error& why)>;

  virtual ~Transport() = default;
  // Starts connecting. Called once; the handlers stay installed until the transport is destroyed.
  virtual void Start(FrameHandler onFrame, StateHandler onState) = 0;
  // Queues one frame; false when the link is not open (the frame is dropped).
  virtual bool Send(std::string frame) = 0;
  // Closes the link; the state handler then reports Closed.
  virtual void Close() = 0;
};

}  // namespace khela
