#pragma once
// Internal to server/core: the state behind ServerCore. The op files (db_ops,
// auth_ops, file_ops) add their handlers through Register*Ops.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/auth/auth_service.h"
#include "server/auth/back_off.h"
#include "server/auth/hash_pool.h"
#include "server/auth/crypto.h"
#include "server/auth/rate_limiter.h"
#include "server/core/json_input.h"
#include "server/core/metrics.h"
#include "server/core/op.h"
#include "server/core/outgoing_frame.h"
#include "server/core/server_config.h"
#include "server/core/server_connection.h"
#include "server/core/server_parts.h"
#include "server/base/session.h"
#include "server/bus/change_bus.h"
#include "server/db/database.h"
#include "server/files/file_store.h"
#include "server/outbox/outbox.h"
#include "server/wallet/wallet.h"

namespace khela {

class ServerCoreImpl;

// An op with a password hash in its middle. Its handler makes the cheap checks on
// the caller's thread, without the core's lock, on a copy of the session, and
// returns the rest: `hash` runs on a hash-pool worker, then `finish` (database work)
// on that worker, and the handler `finish` returns runs under the core's lock on
// the live session, like any op. No network thread waits meanwhile.
struct SlowStep {
  std::function<void()> hash;
  std::function<OpHandler()> finish;
};
using SlowOpHandler = std::function<SlowStep(const nlohmann::json& request, const Session& session)>;

// Shared by the core and its connections; `impl` is cleared when the core goes.
// `mu` is the core's lock: ops run under it, except the concurrent ones (db.*,
// room.*), which rely on the finer locks of ServerCoreImpl and never wait for it.
struct CoreHandle {
  std::recursive_mutex mu;
  ServerCoreImpl* impl = nullptr;
};

struct ConnState {
  FramePushFn push;
  Session session;  // the live one, which the connection's own ops change
  // The session as it was after the last op that changed it, shared by the
  // concurrent ops that read it meanwhile (never changed once made).
  std::shared_ptr<const Session> published;
  bool closed = false;
};

// A concurrent op and its counter.
struct ConcurrentEntry {
  ConcurrentEntry& operator=(OpHandler h) {
    handler = std::move(h);
    return *this;
  }
  OpHandler handler;
  // Set once registered (CountConcurrentOps).
  Metrics::Op* counter = nullptr;
  std::string_view name;  // the registry's key
};

using SharedValue = std::shared_ptr<const std::optional<nlohmann::json>>;

struct Listener {
  ConnectionId conn = 0;           // 0 for a server-side subscription
  std::int64_t client_id = 0;      // the id the client got from db.listen
  std::function<void(const nlohmann::json&)> callback;  // server-side subscription
  DbPath path;
  Session session;                 // whose rules shaped the value (root strips Admin)
  // The value last sent, shared by every listener that got the same one (never
  // changed once made), so thousands of listeners on one node hold it once.
  SharedValue last;
  // A listener hears of changes once its db.listen response and first value are
  // out; a change before that is sent when it is armed.
  bool armed = true;
  bool missed = false;
  // A child listener (db.listen with "events": "child") is told of each child
  // added, changed or removed; it keeps a digest of every child it was told of.
  bool child_events = false;
  std::map<std::string, std::uint64_t, std::less<>> children;
};

enum class ChildEventType { kAdded, kChanged, kRemoved };

using Batch = std::vector<std::pair<ConnectionId, OutgoingFrame>>;

class ServerCoreImpl {
 public:
  ServerCoreImpl(ServerCore& owner, ServerConfig config, ServerParts parts);

  ServerCore& owner;
  ServerConfig config;
  std::unique_ptr<Database> db;
  std::unique_ptr<SecureRandom> random;
  std::unique_ptr<Outbox> outbox;
  std::unique_ptr<HashPool> hash_pool;
  std::unique_ptr<AuthService> auth;
  std::unique_ptr<FileStore> files;
  std::unique_ptr<Wallet> wallet;
  // After db, so it stops (and no other node's change is matched) before the store closes.
  std::unique_ptr<ChangeBus> bus;
  Metrics metrics;
  RateLimiter admin_attempts{5, 15 * 60 * 1000};
  // Server-wide, whoever guesses: 10 wrong codes an hour are free, then each attempt
  // waits 1 s, 2 s, 4 s ... (at most 15 minutes) after the last wrong one.
  BackOff admin_backoff{10, 60 * 60 * 1000, 1000, 15 * 60 * 1000};
  std::atomic<std::uint64_t> admin_wrong_codes{0};
  std::atomic<std::uint64_t> admin_refused{0};

  std::map<std::string, OpHandler, std::less<>> ops;
  std::map<std::string, SlowOpHandler, std::less<>> slow_ops;
  // Run without the core's lock (see CoreHandle).
  std::map<std::string, ConcurrentEntry, std::less<>> concurrent_ops;
  // Readers for frames of concurrent ops, tried in turn before a frame is parsed.
  std::vector<std::pair<const ConcurrentEntry*, FrameReader>> frame_readers;
  // Gives every concurrent op its name and counter.
  void CountConcurrentOps();
  std::vector<CloseHandler> close_handlers;
  std::vector<CloseHandler> sign_out_handlers;
  std::vector<std::function<void()>> tick_handlers;
  // The connections, in shards by id so that threads delivering to different
  // connections seldom wait for each other. A shard's lock covers its map and its
  // connections' closed flags, published sessions and pushes (held briefly). A
  // connection's live session is changed only by its own ops, which run one at a time.
  struct ConnShard {
    std::mutex mu;
    std::unordered_map<ConnectionId, ConnState> conns;
  };
  static constexpr std::size_t kConnShards = 16;
  std::array<ConnShard, kConnShards> conn_shards;
  std::atomic<ConnectionId> next_conn{1};
  ConnShard& ShardOf(ConnectionId id) { return conn_shards[id % kConnShards]; }
  // Runs fn(state) under the shard's lock: the open connection `id`, or null.
  template <typename Fn>
  auto WithOpen(ConnectionId id, Fn&& fn) {
    ConnShard& shard = ShardOf(id);
    std::lock_guard lock(shard.mu);
    auto it = shard.conns.find(id);
    return fn(it == shard.conns.end() || it->second.closed ? nullptr : &it->second);
  }
  // Runs fn(id, state) for every connection, open or closing, a shard's lock at a time.
  template <typename Fn>
  void ForEachConn(Fn&& fn) {
    for (auto& shard : conn_shards) {
      std::lock_guard lock(shard.mu);
      for (auto& [id, c] : shard.conns) fn(id, c);
    }
  }
  // The listeners, their last values, matching and delivery of changes.
  std::mutex listen_mu;
  std::uint64_t next_listener = 1;
  std::map<std::uint64_t, Listener> listeners;
  // The same listeners by the path they watch: a change visits only those on its
  // own path, its ancestors and its descendants (a contiguous range of the map).
  std::map<DbPath, std::map<std::uint64_t, Listener*>> listening_at;
  std::map<ConnectionId, std::set<std::uint64_t>> listeners_of;  // per connection (not the server-side ones)
  // Held while the frames of one change go out, taken before listen_mu is let go:
  // changes reach every connection in commit order, and a listener's end (db.unlisten,
  // sign-out) waits for frames already matched to it.
  std::mutex deliver_mu;

  std::int64_t Now() const { return config.now_ms(); }
  // Publishes the connection's live session once an op may have changed it. Its shard's lock held.
  static void Publish(ConnState& c);
  // Publish for the open connection `id`.
  void Publish(ConnectionId id);
  // Finds the live session of connection `id` for an op that may change it.
  static std::function<Session*(ServerCoreImpl&)> LiveSession(ConnectionId id);
  // Hands the frame to the open connection `to` now; false when there is none.
  bool Deliver(ConnectionId to, OutgoingFrame frame);
  bool Queue(ConnectionId to, nlohmann::json event);
  bool QueueFrame(ConnectionId to, OutgoingFrame frame);
  // Queues `frames` for one connection together: one look-up, one hand-over.
  bool QueueFrames(ConnectionId to, std::vector<OutgoingFrame>& frames);
  void Flush(Batch& out);

  // The value a session sees at `path` (the root without Admin).
  std::optional<nlohmann::json> ReadFor(const DbPath& path);
  // ReadFor, as the one shared copy that listeners of `path` hold when it is unchanged.
  SharedValue SharedReadFor(const DbPath& path);
  std::map<DbPath, std::weak_ptr<const std::optional<nlohmann::json>>> latest;
  static nlohmann::json Snapshot(const DbPath& path, const std::optional<nlohmann::json>& value);
  void OnChanged(const std::vector<DbPath>& paths);
  // This node committed `paths`: its own listeners hear them, then the other nodes'.
  void Committed(const std::vector<DbPath>& paths);
  // Another node ended these sessions: they end on this node's connections and streams too.
  void EndSessionsOfOtherNode(const SessionEnd& end);
  // One child as child listeners see it: printed once per change and shared.
  struct ChildRead {
    bool exists = false;
    std::uint64_t digest = 0;
    std::shared_ptr<const std::string> printed;  // the snapshot's members and the closing brace
  };
  using ChildCache = std::map<DbPath, ChildRead>;
  const ChildRead& ReadChild(const DbPath& child, const std::optional<nlohmann::json>& value, ChildCache& cache);
  // Adds to `out` the child events of `l` for the children in `touched` (every child
  // when null) and records what it was told; returns the events added. listen_mu held.
  std::size_t SendChildEvents(Listener& l, const std::set<std::string>* touched, ChildCache& cache, Batch& out);
  // Queues `out` (frames of listeners), each connection's frames together.
  void QueueListenerFrames(Batch& out);
  void EndListeners(ConnectionId conn);
  std::uint64_t AddListener(Listener l);  // listen_mu held
  std::map<std::uint64_t, Listener>::iterator EraseListener(std::map<std::uint64_t, Listener>::iterator it);
  // Lets a listener added unarmed hear changes, sending one it missed.
  void ArmListener(std::uint64_t id);
  // Work to run once the current op's response and queued frames are out.
  static void AfterResponse(std::function<void()> fn);
  // Ends every live use of the sessions `ends` picks: on each connection holding one,
  // its listeners, admin role and room seat (the sign-out handlers), and the event
  // streams subscribed with one (their callback gets null, then nothing more).
  // Connections other than the requester's get {"event": "auth.signedOut"}.
  void EndSessions(OpContext& ctx, const std::function<bool(const Session&)>& ends);

  // Runs one op for `session` (the frame's id is not used here). Throws OpError.
  nlohmann::json RunOp(ConnectionId conn, Session& session, const nlohmann::json& request);
  void CloseConnection(ConnectionId id);
  // The concurrent op a request names, or null.
  const ConcurrentEntry* FindConcurrent(const nlohmann::json& request) const;
  // Runs `handler` as the concurrent op `op` (which counts it) on `request`. Returns
  // true when its response is out; false when it waits for its commit, and `done`
  // runs once it is out.
  bool RunConcurrent(ConnectionId conn, const ConcurrentEntry& op, const OpHandler& handler,
                     const nlohmann::json& request, const nlohmann::json& id,
                     std::chrono::steady_clock::time_point start, std::function<void()>& done);

  // The slow op a request names, or null.
  const SlowOpHandler* SlowOp(const nlohmann::json& request) const;
  // Starts a slow op. `answer` gets the result, or the failure, and the events the
  // op queued: at once when the op is refused before its hash (then this returns
  // true), else later on a hash-pool worker with the core's lock held, followed by
  // `done`. `live` finds the session the op changes (null: the connection is gone).
  using SlowAnswer = std::function<void(nlohmann::json result, const OpError* failure, Batch& out)>;
  bool StartSlow(const SlowOpHandler& op, const Session& session, const nlohmann::json& request,
                 std::function<Session*(ServerCoreImpl&)> live, SlowAnswer answer, std::function<void()> done);
  std::shared_ptr<CoreHandle> handle;  // the owner's, for work that finishes later

  void RegisterDbOps();
  void RegisterAuthOps();
  void RegisterFileOps();
};

inline constexpr std::size_t kMaxFrameBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxValueBytes = 1024 * 1024;
inline constexpr std::size_t kMaxListenersPerConnection = 10000;
// Bytes (leaf paths and JSON texts) stored under one player's users/{id}.
inline constexpr std::size_t kPlayerStoredBytes = 8u << 20;
// Entries of one db.update (413 beyond) and of one db.transaction (400 beyond).
inline constexpr std::size_t kMaxUpdateEntries = 1000;
inline constexpr std::size_t kMaxTransactionEntries = 100;

}  // namespace khela
