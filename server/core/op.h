#pragma once
// What an operation handler sees. A handler runs on the core's thread of the
// request (serialised with every other op), returns its result as JSON or throws
// OpError; the core turns either into the response frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "server/base/op_error.h"
#include "server/base/session.h"
#include "server/wallet/request_keys.h"

namespace khela {

class ServerCore;

class OpContext {
 public:
  virtual ~OpContext() = default;
  // The session of the requesting connection; auth ops change it.
  virtual Session& session() = 0;
  // The same, to read only (a concurrent op then works on no copy of it).
  virtual const Session& session_view() { return session(); }
  // The whole request object ({"id", "op", ...arguments}).
  virtual const nlohmann::json& request() const = 0;
  virtual ServerCore& core() = 0;
  // Queues an event ({"event": name, ...}) for a connection (this one included).
  // Delivered after this request's response. Returns false if no such open connection.
  virtual bool Push(ConnectionId to, nlohmann::json event) = 0;
  // The same for an event already printed (one text that many connections may share).
  virtual bool PushText(ConnectionId to, std::shared_ptr<const std::string> event) {
    return Push(to, nlohmann::json::parse(*event));
  }
  // The request succeeds without a response frame (a relayed call its sender sent
  // with "ack": false). A failure is answered all the same. Only the concurrent ops
  // on a connection honour it.
  virtual void OmitResponse() {}

  // Argument helpers: throw OpError(400) when missing or of the wrong type.
  const nlohmann::json& Arg(const char* name) const;
  std::string StringArg(const char* name) const;
  // A missing or null string argument reads as "".
  std::string OptionalStringArg(const char* name) const;
  // The optional "requestKey" of a money request, as the caller's key ("" absent);
  // 400 for one that is not 1 to 64 printable ASCII characters.
  RequestKey RequestKeyOf(const Session& caller) const;
  // Throws OpError(401) unless a player is signed in.
  const Session& RequireSignedIn();
};

using OpHandler = std::function<nlohmann::json(OpContext&)>;

// Runs the op of a frame read by a FrameReader (see below) under the request id
// the reader found. Returns like ServerConnection::Receive(frame, done).
class FrameRun {
 public:
  virtual ~FrameRun() = default;
  virtual bool Run(std::int64_t id, const OpHandler& op) = 0;
};

// Answers one concurrent op's frames of a fixed shape straight from their text,
// without the request's JSON tree (the relay's hot path). Returns nullopt, having
// done nothing, for a frame not of that shape: the frame then takes the general path
// (parsed whole, answered by the op's handler), so a reader takes only frames that
// path would answer alike. Else it returns what run.Run returned; the op it runs sees
// an empty request object.
using FrameReader = std::function<std::optional<bool>(std::string_view frame, FrameRun& run)>;

// Runs when a connection closes (socket gone, Close() called, core shutting down),
// after its listeners ended. `push` queues events to other connections.
using CloseHandler = std::function<void(const Session& closed, OpContext& ctx)>;

}  // namespace khela
