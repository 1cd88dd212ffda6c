#pragma once
// ServiceChannel: the app's one connection to khela-server as other client modules
// (rooms, wallet operations, ads) use it: named requests with JSON arguments, pushed
// events by name, and the state of the link. Everything is delivered on the main thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/engine/error.h"
#include "platform/services/task.h"

namespace khela {

enum class LinkState { Idle, Connecting, Open, Closed };
const char* ToString(LinkState state);

using HandlerId = uint64_t;

class ServiceChannel {
 public:
  using EventHandler = std::function<void(const nlohmann::json& event)>;
  using LinkHandler = std::function<void(LinkState state, const Error& why)>;

  virtual ~ServiceChannel() = default;
  // Sends {"op": op, ...args}; completes with the response's "result", or fails with
  // its code and message (or a ServiceError code when the link is down or drops).
  virtual Task<nlohmann::json> Call(std::string_view op, nlohmann::json args) = 0;
  // A request that moves coins or files a request: sent with a new "requestKey" (one
  // per call, so make one call per user action) and, when the link drops before the
  // answer, sent again with the same key once a new link is up, so the server acts
  // once. Fails like Call when no new link is coming or after a few lost answers.
  virtual Task<nlohmann::json> CallOnce(std::string_view op, nlohmann::json args) = 0;
  // Pushed events named `name` ({"event": name, ...}), in the order the server sent them.
  virtual HandlerId OnEvent(std::string name, EventHandler handler) = 0;
  virtual HandlerId OnLinkChanged(LinkHandler handler) = 0;
  virtual void RemoveHandler(HandlerId id) = 0;
  virtual LinkState linkState() const = 0;
};

}  // namespace khela
