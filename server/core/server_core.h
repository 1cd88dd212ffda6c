#pragma once
// The server without a socket: sessions, the op registry, the database's access
// rules and listeners, password hashing and metrics, over the parts it is handed
// (store, sign-in, wallet, files). The HTTP and
// WebSocket front and the tests drive it through ServerConnection.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "server/core/op.h"
#include "server/core/outgoing_frame.h"
#include "server/core/server_config.h"
#include "server/core/server_connection.h"
#include "server/core/server_parts.h"
#include "server/core/session.h"

namespace khela {

class Database;
class Wallet;
class AuthService;
class FileStore;
class Metrics;
class SecureRandom;
class ServerCoreImpl;
struct CoreHandle;

class ServerCore {
 public:
  // Runs on the parts it is given (every one of them set; server/program builds
  // them). Throws std::logic_error for a missing part.
  ServerCore(ServerConfig config, ServerParts parts);
  // Closes every connection. Connections may outlive the core (their calls then do
  // nothing), but no thread may still be inside a call into the core.
  ~ServerCore();
  ServerCore(const ServerCore&) = delete;
  ServerCore& operator=(const ServerCore&) = delete;

  // A new connection. `push` receives every outgoing frame (responses and events).
  // `address` is the client's network address (Session::address).
  std::shared_ptr<ServerConnection> Connect(PushFn push, std::string address = "");
  // The same, with each frame in its shared form (the socket front: an event that
  // many listeners get is held once, whatever the number of copies queued).
  std::shared_ptr<ServerConnection> ConnectFrames(FramePushFn push, std::string address = "");

  // Adds an op ("room.join"). Throws std::logic_error if the name is taken.
  void RegisterOp(std::string op, OpHandler handler);
  // Adds an op that runs without the core's lock, on a copy of the session: it
  // may use only the thread-safe parts (database, wallet, Push, its own state).
  // Its writes are acknowledged once their group commit is durable.
  void RegisterConcurrentOp(std::string op, OpHandler handler);
  // Lets `reader` answer frames of the concurrent op `op` from their text (see FrameReader).
  void RegisterFrameReader(std::string op, FrameReader reader);
  // Observes closing connections (rooms notice a dropped member).
  void OnConnectionClosed(CloseHandler handler);

  // Observes sign-outs: runs inside "auth.signOut" with the session as it was, before
  // it is cleared (rooms take the member out). Events pushed through `ctx` follow
  // the sign-out's response.
  void OnSignedOut(CloseHandler handler);
  // Work that must happen with time alone, without any request (a held-back room
  // list). Runs on every Tick(), under the core's lock; it may push events.
  void OnTick(std::function<void()> handler);
  // Runs the tick handlers. The socket front calls it a few times a second; tests
  // call it after moving their clock.
  void Tick();

  // Pushes an event to a connection from outside a handler (thread-safe).
  bool Push(ConnectionId to, nlohmann::json event);

  // Runs the request's op ({"op": ..., arguments}) for a session that has no
  // connection (the HTTP routes). Returns the result or throws OpError; counted in
  // the metrics like a WebSocket op.
  nlohmann::json Call(Session& session, const nlohmann::json& request);
  // The same without waiting: an op that hashes a password answers later, from a
  // hash worker; any other op at once. `done` gets the result or the failure, and
  // the session as the op left it.
  void CallAsync(Session session, nlohmann::json request,
                 std::function<void(nlohmann::json result, std::exception_ptr failure, const Session& after)> done);
  // Returns once no password hash is queued or running: their answers are out and
  // nothing of their connections is held any more (the socket front calls it when it
  // stops, before its loop goes).
  void WaitForHashes();
  // The session of a session token (HTTP "Authorization: Bearer"), or nullopt.
  std::optional<Session> SessionForToken(std::string_view token);

  // Server-side subscription (SSE): `on_value` gets snapshots like db.value
  // (without "event"/"listener"), first at once. Rules are those of `session`.
  // When the session ends (signed out, password reset) `on_value` gets null once and
  // the subscription is gone. Returns a handle for Unsubscribe; throws OpError when refused.
  std::uint64_t Subscribe(const Session& session, std::string_view path,
                          std::function<void(const nlohmann::json& snapshot)> on_value);
  void Unsubscribe(std::uint64_t handle);

  Database& database();
  Wallet& wallet();
  AuthService& auth();
  FileStore& files();
  Metrics& metrics();
  // The server's one random source: seeded by ServerConfig::random_seed in tests,
  // the OS's secure source otherwise. Thread-safe.
  SecureRandom& random();
  const ServerConfig& config() const;
  std::int64_t NowMs() const;

 private:
  friend class ServerConnection;
  std::shared_ptr<CoreHandle> handle_;
  std::unique_ptr<ServerCoreImpl> impl_;
};

}  // namespace khela
