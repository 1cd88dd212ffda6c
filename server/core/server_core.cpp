/*
 * Takes request frames from connections, runs their ops and sends the answers and events out. An
 * ordinary op runs under the core's lock on the live session; a slow op hashes on the pool and
 * takes that lock for its last step; a concurrent op runs without it on the published session and
 * answers once its writes are stored. What an op queues collects in a thread-local batch that is
 * flushed after the response. Connections share a handle with the core that holds the lock and a
 * pointer to the core, null once it is gone.
 */
#include "server/core/server_core.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <span>
#include <stdexcept>
#include <thread>

#include "platform/log/log.h"
#include "platform/services/wire/json_text.h"
#include "server/base/clock.h"
#include "server/core/access_rules.h"
#include "server/core/server_core_impl.h"

namespace khela {

namespace {

// Frames queued by the op running on this thread, delivered after its response,
// and work to run after them.
thread_local Batch* tBatch = nullptr;
thread_local std::vector<std::function<void()>>* tAfter = nullptr;

// Points the thread's queues at one op's batch and puts the previous ones back on exit, also when
// the handler throws. Scopes therefore nest: a Call made inside another op's handler fills its own
// batch, and the outer op then goes on with its own. A null `after` makes AfterResponse run its
// work at once.
struct BatchScope {
  BatchScope(Batch& out, std::vector<std::function<void()>>* after)
      : saved(tBatch), saved_after(tAfter) {
    tBatch = &out;
    tAfter = after;
  }
  ~BatchScope() {
    tBatch = saved;
    tAfter = saved_after;
  }
  Batch* saved;
  std::vector<std::function<void()>>* saved_after;
};

// Work that is no part of the op running on this thread (another node's change,
// handed over on whatever thread delivered it): its frames go out on their own,
// never into that op's batch, which may belong to another core in this process.
struct OutsideAnyOp {
  // With tBatch null, QueueFrame and QueueFrames deliver straight to the connection instead of
  // collecting.
  OutsideAnyOp() : saved(tBatch), saved_after(tAfter) {
    tBatch = nullptr;
    tAfter = nullptr;
  }
  ~OutsideAnyOp() {
    tBatch = saved;
    tAfter = saved_after;
  }
  Batch* saved;
  std::vector<std::function<void()>>* saved_after;
};

// The context given to handlers. The constness of the session picks the constructor: a mutable one
// is used in place through live_, a const one is read through view_. Session and request are held
// by reference, so both must outlive the context.
class Ctx : public OpContext {
 public:
  Ctx(ServerCoreImpl& impl, Session& session, const nlohmann::json& request)
      : impl_(impl), live_(&session), request_(request) {}
  // A concurrent op's: it reads the published session, and works on a copy of it
  // only once it asks for one it may change.
  Ctx(ServerCoreImpl& impl, const Session& published, const nlohmann::json& request)
      : impl_(impl), view_(&published), request_(request) {}
  Session& session() override {
    // The first call copies the published session and later calls return the same copy.
    // session_view then returns it too, so the op sees its own changes, but they end with this
    // context and never reach the published session.
    if (!live_) live_ = &copy_.emplace(*view_);
    return *live_;
  }
  const Session& session_view() override { return live_ ? *live_ : *view_; }
  const nlohmann::json& request() const override { return request_; }
  ServerCore& core() override { return impl_.owner; }
  bool Push(ConnectionId to, nlohmann::json event) override { return impl_.Queue(to, std::move(event)); }
  bool PushText(ConnectionId to, std::shared_ptr<const std::string> event) override {
    return impl_.QueueFrame(to, OutgoingFrame{std::string(), std::move(event)});
  }
  void OmitResponse() override { omit_response_ = true; }
  bool omit_response() const { return omit_response_; }

 private:
  bool omit_response_ = false;
  ServerCoreImpl& impl_;
  Session* live_ = nullptr;
  const Session* view_ = nullptr;
  std::optional<Session> copy_;
  const nlohmann::json& request_;
};

nlohmann::json ErrorFrame(const nlohmann::json& id, int code, const std::string& message) {
  return {{"id", id}, {"ok", false}, {"code", code}, {"message", message}};
}

// Invalid UTF-8 in a string is replaced rather than thrown on, so text that a client sent and an
// answer repeats cannot make the printing of that answer fail.
std::string Print(const nlohmann::json& frame) {
  return frame.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json Success(const nlohmann::json& id, nlohmann::json result) {
  return {{"id", id}, {"ok", true}, {"result", std::move(result)}};
}

// A write whose commit lost its store midway: it may be stored, or not.
constexpr const char* kOutcomeUnknownMessage = "the write's outcome is unknown: read it back before trying again";

// Runs `op`: returns its result and sets `code` to 0, or returns the failure's
// response frame for request `id` and sets `code` to its code.
template <typename Op>
nlohmann::json Answer(const nlohmann::json& id, std::string_view op_name, int& code, Op&& op) {
  code = 0;
  try {
    return op();
  } catch (const OpError& e) {
    code = e.code;
    return ErrorFrame(id, e.code, e.what());
  } catch (const nlohmann::json::exception& e) {
    // JSON exceptions derive from std::exception, so this clause has to stay above the general
    // one. A handler that asks a JSON string for a number then answers bad request, not internal
    // error.
    code = op_code::kBadRequest;
    return ErrorFrame(id, code, std::string("invalid argument: ") + e.what());
  } catch (const CommitOutcomeUnknown& e) {
    Log::Error(std::string("server: ") + std::string(op_name) + ": " + e.what());
    code = op_code::kInternal;
    return ErrorFrame(id, code, kOutcomeUnknownMessage);
  } catch (const std::exception& e) {
    // The exception's text goes to the log alone; the client is told no more than "internal
    // error".
    Log::Error(std::string("server: ") + std::string(op_name) + " failed: " + e.what());
    code = op_code::kInternal;
    return ErrorFrame(id, code, "internal error");
  }
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

nlohmann::json ParseJsonChecked(std::string_view text, std::size_t max_bytes) {
  // Every parse failure leaves as an OpError, the one type ServerConnection::Receive catches
  // around its parsing.
  nlohmann::json j;
  switch (wire::ParseJsonText(text, max_bytes, j, wire::kMaxJsonDepth)) {
    case wire::JsonTextError::None: return j;
    case wire::JsonTextError::TooLarge: throw OpError(op_code::kTooLarge, "JSON text too large");
    case wire::JsonTextError::TooDeep:
      throw OpError(op_code::kBadRequest, "JSON nested too deeply (more than 64 levels)");
    case wire::JsonTextError::Invalid: break;
  }
  throw OpError(op_code::kBadRequest, "invalid JSON");
}

ServerCoreImpl::ServerCoreImpl(ServerCore& o, ServerConfig c, ServerParts parts)
    : owner(o), config(std::move(c)), db(std::move(parts.store)), random(std::move(parts.random)),
      outbox(std::move(parts.outbox)), auth(std::move(parts.auth)), files(std::move(parts.files)),
      wallet(std::move(parts.wallet)), bus(parts.bus ? std::move(parts.bus) : MakeSingleNodeBus()) {
  if (!db || !random || !outbox || !auth || !files || !wallet)
    throw std::logic_error("server: the core needs every one of its parts");
  if (!config.now_ms) config.now_ms = WallClockMs;
  // hardware_concurrency may return 0 when the count is not known, so at least one worker is made.
  // With both settings 0 on a machine with 8 cores, the pool gets 8 workers and room for 32
  // waiting hashes.
  unsigned workers = config.hash_workers ? config.hash_workers : std::max(1u, std::thread::hardware_concurrency());
  hash_pool = std::make_unique<HashPool>(workers, config.hash_queue ? config.hash_queue : 4 * workers);
}

ServerParts::ServerParts() = default;
ServerParts::~ServerParts() = default;
ServerParts::ServerParts(ServerParts&&) noexcept = default;
ServerParts& ServerParts::operator=(ServerParts&&) noexcept = default;

// A changed session is published as a new object and the old one is never altered, so a concurrent
// op that holds the old pointer keeps a consistent session to its end. An unchanged session keeps
// its object. The caller holds the shard's lock, or is the sole owner of the state as in
// ConnectFrames.
void ServerCoreImpl::Publish(ConnState& c) {
  if (!c.published || *c.published != c.session) c.published = std::make_shared<const Session>(c.session);
}

void ServerCoreImpl::Publish(ConnectionId id) {
  WithOpen(id, [](ConnState* c) {
    if (c) Publish(*c);
  });
}

// Returns a way to find the session, not the session itself, because the connection may close
// while a slow op hashes. The pointer it yields is used after WithOpen has returned, so the caller
// must hold the core's lock, under which connections are closed, for as long as it uses the
// pointer.
std::function<Session*(ServerCoreImpl&)> ServerCoreImpl::LiveSession(ConnectionId id) {
  return [id](ServerCoreImpl& core) -> Session* {
    return core.WithOpen(id, [](ConnState* c) { return c ? &c->session : nullptr; });
  };
}

namespace {

// Hands `frames` to the connection `c` (its shard's lock held); false when it is
// gone or takes no frames.
bool PushTo(ConnState* c, std::span<OutgoingFrame> frames) {
  // An exception ends the loop: it is logged and the later frames of this span are not pushed. The
  // result is still true, so true means that the connection was there to push to, not that the
  // frames arrived.
  if (!c || !c->push) return false;
  try {
    for (auto& f : frames) c->push(std::move(f));
  } catch (const std::exception& e) {
    Log::Warning(std::string("server: pushing to a connection failed: ") + e.what());
  }
  return true;
}

}  // namespace

// The push function runs with the shard's lock held. One that blocks holds up the other
// connections of that shard, and one that calls back into the core could wait for a lock its own
// thread holds.
bool ServerCoreImpl::Deliver(ConnectionId to, OutgoingFrame frame) {
  return WithOpen(to, [&](ConnState* c) { return PushTo(c, std::span(&frame, 1)); });
}

bool ServerCoreImpl::Queue(ConnectionId to, nlohmann::json event) {
  return QueueFrame(to, OutgoingFrame{event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), nullptr});
}

bool ServerCoreImpl::QueueFrame(ConnectionId to, OutgoingFrame frame) {
  // Inside an op the frame only joins the batch, so the response can go first. True then means the
  // connection is open now; it may be gone by the time Flush delivers, and the frame is dropped.
  if (tBatch) {
    if (!WithOpen(to, [](ConnState* c) { return c != nullptr; })) return false;
    tBatch->emplace_back(to, std::move(frame));
    return true;
  }
  return Deliver(to, std::move(frame));
}

// Moves the frames out of `frames`, so the caller has to clear the vector before filling it again.
// Outside an op, they are all pushed under one hold of the shard's lock, and no other thread's
// frame gets between them.
bool ServerCoreImpl::QueueFrames(ConnectionId to, std::vector<OutgoingFrame>& frames) {
  if (tBatch) {
    if (!WithOpen(to, [](ConnState* c) { return c != nullptr; })) return false;
    for (auto& f : frames) tBatch->emplace_back(to, std::move(f));
    return true;
  }
  return WithOpen(to, [&](ConnState* c) { return PushTo(c, frames); });
}

void ServerCoreImpl::AfterResponse(std::function<void()> fn) {
  // RunConcurrent sets tAfter, as its response may have to wait for a commit. Under the other
  // scopes here it is null, and the work runs immediately, before the op's response is sent.
  if (tAfter) tAfter->push_back(std::move(fn));
  else fn();
}

void ServerCoreImpl::Flush(Batch& out) {
  // Delivering may queue nothing new (pushes never re-enter), but keep it robust.
  for (std::size_t i = 0; i < out.size(); ++i) Deliver(out[i].first, std::move(out[i].second));
  out.clear();
}

// Looks in `ops` alone: the callers send slow and concurrent ops down their own paths before they
// get here.
nlohmann::json ServerCoreImpl::RunOp(ConnectionId, Session& session, const nlohmann::json& request) {
  auto op = request.find("op");
  if (op == request.end() || !op->is_string()) throw OpError(op_code::kBadRequest, "missing op");
  auto it = ops.find(op->get_ref<const std::string&>());
  // At most 64 bytes of the name are repeated, so a huge name does not come back whole. The cut
  // may split a UTF-8 character, which Print then replaces.
  if (it == ops.end()) throw OpError(op_code::kNotFound, "unknown operation: " + op->get<std::string>().substr(0, 64));
  Ctx ctx(*this, session, request);
  return it->second(ctx);
}

namespace {

using Lock = std::unique_lock<std::recursive_mutex>;

// Runs one request with the core's lock held. `session_of` finds the live
// session; `out` collects the events to deliver after the response.
nlohmann::json Execute(ServerCoreImpl& impl, const std::function<Session*(ServerCoreImpl&)>& session_of,
                       const nlohmann::json& request, Batch& out) {
  // Found anew for each request; null means that the connection closed in the meantime.
  Session* session = session_of(impl);
  if (!session) throw OpError(op_code::kInternal, "connection closed");
  BatchScope scope(out, nullptr);
  return impl.RunOp(session->connection, *session, request);
}

// A name in none of the three tables is counted as "unknown". Metrics keeps an entry for each name
// it is given, so without this a client could grow the counters without limit by inventing op
// names.
std::string OpNameFor(ServerCoreImpl& impl, const nlohmann::json& request) {
  auto op = request.find("op");
  if (op == request.end() || !op->is_string()) return "unknown";
  const auto& name = op->get_ref<const std::string&>();
  return impl.ops.count(name) || impl.slow_ops.count(name) || impl.concurrent_ops.count(name) ? name : "unknown";
}

}  // namespace

// Null also covers a request without a string "op"; the ordinary path then reports that error.
const SlowOpHandler* ServerCoreImpl::SlowOp(const nlohmann::json& request) const {
  auto op = request.find("op");
  if (op == request.end() || !op->is_string()) return nullptr;
  auto it = slow_ops.find(op->get_ref<const std::string&>());
  return it == slow_ops.end() ? nullptr : &it->second;
}

bool ServerCoreImpl::StartSlow(const SlowOpHandler& op, const Session& session, const nlohmann::json& request,
                               std::function<Session*(ServerCoreImpl&)> live, SlowAnswer answer,
                               std::function<void()> done) {
  // A slow op has three parts: `op` prepares a step on the calling thread, the pool runs the
  // step's hash and finish without the core's lock, and the handler that finish returns runs under
  // the lock on the live session. The result is true when `answer` has been called already, and
  // `done` then never runs; it is false when the job was queued.
  Batch none;
  SlowStep step;
  try {
    step = op(request, session);
  } catch (const OpError& e) {
    answer(nullptr, &e, none);
    return true;
  } catch (const std::exception& e) {
    Log::Error(std::string("server: a sign-in request failed: ") + e.what());
    OpError internal(op_code::kInternal, "internal error");
    answer(nullptr, &internal, none);
    return true;
  }
  // The job owns copies of all it needs, since the caller's request and session may be gone when a
  // worker takes it. Holding the handle keeps the core's mutex alive as well.
  auto job = [h = handle, step = std::move(step), request, live = std::move(live), answer, done,
              gate = config.before_hash] {
    std::optional<OpError> failure;
    OpHandler handler;
    try {
      if (gate) gate();
      step.hash();
      handler = step.finish();
    } catch (const OpError& e) {
      failure = e;
    } catch (const std::exception& e) {
      Log::Error(std::string("server: a sign-in request failed: ") + e.what());
      failure = OpError(op_code::kInternal, "internal error");
    }
    {
      // Taken only after the hash, so other requests go on while a password is being hashed.
      Lock lock(h->mu);
      ServerCoreImpl* impl = h->impl;
      // Without a core there is nobody to answer, but `done` below still runs, so a caller that
      // waits for it is released.
      if (impl) {
        Batch out;
        nlohmann::json result;
        // The session the step was made from may be out of date by now, so the live one is looked
        // up again. Null means the connection closed during the hash, and the handler is then not
        // run.
        Session* s = failure ? nullptr : live(*impl);
        if (!failure && !s) failure = OpError(op_code::kInternal, "connection closed");
        if (!failure) {
          try {
            BatchScope scope(out, nullptr);
            Ctx ctx(*impl, *s, request);
            result = handler(ctx);
            // Published before the answer goes out, so a concurrent op sent in reply to a sign-in
            // already sees the player. For a session without an open connection, as CallAsync may
            // pass, this does nothing.
            impl->Publish(s->connection);
          } catch (const OpError& e) {
            failure = e;
            // Events queued before the handler threw are dropped, so nobody hears of a sign-in
            // that failed.
            out.clear();
          } catch (const std::exception& e) {
            Log::Error(std::string("server: a sign-in request failed: ") + e.what());
            failure = OpError(op_code::kInternal, "internal error");
            out.clear();
          }
        }
        answer(std::move(result), failure ? &*failure : nullptr, out);
      }
    }
    // Runs outside the block that holds the core's lock, so `done` may take up the connection's
    // next frame without this thread keeping others out.
    if (done) done();
  };
  try {
    hash_pool->Submit(std::move(job));
  } catch (const OpError& e) {
    // The pool did not take the job, as when its queue is full. The request is answered right here
    // with that error, and the true below tells the caller not to wait.
    answer(nullptr, &e, none);
    return true;
  }
  return false;
}

void ServerCoreImpl::EndSessionsOfOtherNode(const SessionEnd& end) {
  // EndSessions needs a context, but no connection of this node asked for this, so it gets an
  // empty session and an empty request. A kToken end matches the sessions with that token hash;
  // the other kind matches all sessions of the player.
  Session nobody;
  nlohmann::json none = nlohmann::json::object();
  Ctx ctx(*this, nobody, none);
  Batch out;
  {
    BatchScope scope(out, nullptr);
    EndSessions(ctx, [&end](const Session& s) {
      return end.kind == SessionEnd::Kind::kToken ? s.token_hash == end.key : s.player_id == end.key;
    });
  }
  Flush(out);
}

// The connection is marked closed first and leaves its shard last, after its listeners have ended
// and the close handlers' events are out. The session is copied under the shard's lock so that the
// handlers can run without it. A connection that is not open returns early, so the handlers and
// the connection gauge see each close once.
void ServerCoreImpl::CloseConnection(ConnectionId id) {
  Session closed;
  bool open = WithOpen(id, [&](ConnState* c) {
    if (!c) return false;
    c->closed = true;
    closed = c->session;
    return true;
  });
  if (!open) return;
  EndListeners(id);
  metrics.ConnectionClosed();
  Batch out;
  {
    BatchScope scope(out, nullptr);
    nlohmann::json none = nlohmann::json::object();
    for (auto& h : close_handlers) {
      // Each handler gets a fresh copy in its context, so a change one makes through session()
      // does not reach the next. A handler that throws is logged, and the rest still run.
      Session s = closed;
      Ctx ctx(*this, s, none);
      try {
        h(closed, ctx);
      } catch (const std::exception& e) {
        Log::Error(std::string("server: a close handler failed: ") + e.what());
      }
    }
  }
  Flush(out);
  ConnShard& shard = ShardOf(id);
  std::lock_guard lock(shard.mu);
  shard.conns.erase(id);
}

// ---------------------------------------------------------------------------

ServerCore::ServerCore(ServerConfig config, ServerParts parts) : handle_(std::make_shared<CoreHandle>()) {
  impl_ = std::make_unique<ServerCoreImpl>(*this, std::move(config), std::move(parts));
  impl_->handle = handle_;
  // Changes reach listeners without the core's lock: the writer's thread (or the
  // database's notifier) matches and encodes them under the listeners' lock only.
  ServerCoreImpl* impl = impl_.get();
  // Committed tells this node's listeners and also publishes the paths on the bus. The bus
  // callbacks below call OnChanged alone; if they called Committed, a change from another node
  // would be sent out again.
  impl_->db->SetObserver([impl](const std::vector<DbPath>& paths) { impl->Committed(paths); });
  // Another node's commit is matched like this node's own; after changes may have been
  // lost, every listener is matched against its node once (the root path reaches them all).
  impl_->bus->Start(
      [impl](const std::vector<DbPath>& paths) {
        OutsideAnyOp own;
        impl->OnChanged(paths);
      },
      [impl] {
        OutsideAnyOp own;
        impl->OnChanged({DbPath()});
      },
      [impl, handle = handle_](const SessionEnd& end) {
        OutsideAnyOp own;
        // As the sign-out op itself does, under the core's lock.
        std::lock_guard lock(handle->mu);
        // The captured handle keeps the mutex valid, and a null impl means the core is not ready
        // yet or already gone, so there is no session to end.
        if (handle->impl) impl->EndSessionsOfOtherNode(end);
      });
  impl_->RegisterDbOps();
  impl_->RegisterAuthOps();
  impl_->RegisterFileOps();
  // Gives the concurrent ops registered so far their counters, which RunConcurrent uses without a
  // check for null.
  impl_->CountConcurrentOps();
  // Metrics is a member of impl, so the captured pointer is good for as long as the source can be
  // called. The source runs under the lock of Metrics and therefore only reads values kept
  // elsewhere.
  impl_->metrics.AddSource([impl = impl_.get()] {
    return "# HELP khela_admin_code_wrong_total Wrong admin codes entered.\n"
           "# TYPE khela_admin_code_wrong_total counter\n"
           "khela_admin_code_wrong_total " + std::to_string(impl->admin_wrong_codes.load()) + "\n"
           "# HELP khela_admin_code_refused_total Admin code attempts refused by the limits.\n"
           "# TYPE khela_admin_code_refused_total counter\n"
           "khela_admin_code_refused_total " + std::to_string(impl->admin_refused.load()) + "\n"
           "# HELP khela_password_hash_workers Threads that hash passwords.\n"
           "# TYPE khela_password_hash_workers gauge\n"
           "khela_password_hash_workers " + std::to_string(impl->hash_pool->workers()) + "\n"
           "# HELP khela_password_hash_queue_limit Hashes that may wait for a worker.\n"
           "# TYPE khela_password_hash_queue_limit gauge\n"
           "khela_password_hash_queue_limit " + std::to_string(impl->hash_pool->queue_limit()) + "\n"
           "# HELP khela_password_hash_waiting Hashes waiting for a worker now.\n"
           "# TYPE khela_password_hash_waiting gauge\n"
           "khela_password_hash_waiting " + std::to_string(impl->hash_pool->waiting()) + "\n"
           "# HELP khela_password_hash_shed_total Requests refused with 503 because hashing was full.\n"
           "# TYPE khela_password_hash_shed_total counter\n"
           "khela_password_hash_shed_total " + std::to_string(impl->hash_pool->shed()) + "\n"
           "# HELP khela_password_hashes_total Password hashes computed and checked.\n"
           "# TYPE khela_password_hashes_total counter\n"
           "khela_password_hashes_total " + std::to_string(impl->hash_pool->ran()) + "\n";
  });
  impl_->metrics.AddSource([impl = impl_.get()] {
    auto c = impl->db->Stats();
    return "# HELP khela_db_commits_total Group commits of the database (each one fsync).\n"
           "# TYPE khela_db_commits_total counter\n"
           "khela_db_commits_total " + std::to_string(c.commits) + "\n"
           "# HELP khela_db_committed_writes_total Writes stored by those commits.\n"
           "# TYPE khela_db_committed_writes_total counter\n"
           "khela_db_committed_writes_total " + std::to_string(c.writes) + "\n"
           "# HELP khela_db_failed_commits_total Group commits that failed (their writes answered 500).\n"
           "# TYPE khela_db_failed_commits_total counter\n"
           "khela_db_failed_commits_total " + std::to_string(c.failed) + "\n";
  });
  impl_->metrics.AddSource([impl = impl_.get()] {
    // The two metrics are gathered in separate strings because the Prometheus format wants the
    // lines of one metric together, while the loop goes by kind. A limit of 5 for email by address
    // prints as khela_sign_up_limit{kind="email",per="address"} 5.
    std::string limits =
        "# HELP khela_sign_up_limit Sign-ups (kind email: new accounts, phone: codes sent) allowed per hour.\n"
        "# TYPE khela_sign_up_limit gauge\n";
    std::string refused =
        "# HELP khela_sign_up_refused_total Sign-ups refused by a limit.\n"
        "# TYPE khela_sign_up_refused_total counter\n";
    for (auto [kind, limit] : {std::pair{"email", &impl->auth->email_sign_ups()},
                               std::pair{"phone", &impl->auth->phone_codes_sent()}}) {
      std::string k = std::string("{kind=\"") + kind + "\",per=\"";
      limits += "khela_sign_up_limit" + k + "address\"} " + std::to_string(limit->per_address()) + "\n";
      limits += "khela_sign_up_limit" + k + "server\"} " + std::to_string(limit->server_wide()) + "\n";
      refused += "khela_sign_up_refused_total" + k + "address\"} " + std::to_string(limit->refused_by_address()) + "\n";
      refused += "khela_sign_up_refused_total" + k + "server\"} " + std::to_string(limit->refused_by_server()) + "\n";
    }
    std::string text = limits + refused;
    return text;
  });
  // Set last: connections and hash jobs reach the core through this pointer, so they find it only
  // when the ops are registered.
  handle_->impl = impl_.get();
}

ServerCore::~ServerCore() {
  // Before the core's lock is taken: an ended session from another node takes it.
  impl_->bus->Stop();
  // Sign-ins still hashing finish (and answer) while everything they use exists.
  impl_->hash_pool->Stop();
  // Writes still awaiting their commit are answered before anything closes.
  impl_->db->Flush();
  // The bus and the pool are stopped before this because their threads take the same lock, and
  // waiting for them while holding it would never end. The ids are collected first, since
  // CloseConnection erases entries from the shards that ForEachConn walks.
  std::lock_guard lock(handle_->mu);
  std::vector<ConnectionId> ids;
  impl_->ForEachConn([&](ConnectionId id, ConnState&) { ids.push_back(id); });
  for (auto id : ids) impl_->CloseConnection(id);
  impl_->db->SetObserver(nullptr);
  // Connection objects may outlive the core; from here on their calls find null and do nothing.
  handle_->impl = nullptr;
}

std::shared_ptr<ServerConnection> ServerCore::Connect(PushFn push, std::string address) {
  // Joins head and body into one string for each frame. A front that wants to keep the shared body
  // uses ConnectFrames instead.
  return ConnectFrames([push = std::move(push)](OutgoingFrame f) { push(f.Text()); }, std::move(address));
}

std::shared_ptr<ServerConnection> ServerCore::ConnectFrames(FramePushFn push, std::string address) {
  ConnectionId id = impl_->next_conn++;
  ConnState st;
  st.push = std::move(push);
  st.session.connection = id;
  st.session.address = std::move(address);
  // Published before the entry enters its shard, because RunConcurrent takes a null published
  // session for a closed connection and would ignore the frame.
  ServerCoreImpl::Publish(st);
  {
    auto& shard = impl_->ShardOf(id);
    std::lock_guard lock(shard.mu);
    shard.conns.emplace(id, std::move(st));
  }
  impl_->metrics.ConnectionOpened();
  // The constructor is private to ServerCore, which std::make_shared could not call.
  return std::shared_ptr<ServerConnection>(new ServerConnection(handle_, id));
}

void ServerCore::RegisterOp(std::string op, OpHandler handler) {
  std::lock_guard lock(handle_->mu);
  // A name may stand in only one of the three tables. They are searched in a fixed order,
  // concurrent before slow before ordinary, so a second entry would silently hide the first or
  // never run.
  if (op.empty() || impl_->ops.count(op) || impl_->slow_ops.count(op) || impl_->concurrent_ops.count(op))
    throw std::logic_error("op already registered: " + op);
  impl_->ops.emplace(std::move(op), std::move(handler));
}

// FindConcurrent reads the table without the core's lock, so the lock taken here does not keep the
// two apart: register concurrent ops before frames arrive.
void ServerCore::RegisterConcurrentOp(std::string op, OpHandler handler) {
  std::lock_guard lock(handle_->mu);
  if (op.empty() || impl_->ops.count(op) || impl_->slow_ops.count(op) || impl_->concurrent_ops.count(op))
    throw std::logic_error("op already registered: " + op);
  impl_->concurrent_ops[std::move(op)] = std::move(handler);
  impl_->CountConcurrentOps();
}

// May run again after each registration, as entries with a counter are skipped. The kept pointer
// spares each concurrent op the lookup and the lock of Metrics::For.
void ServerCoreImpl::CountConcurrentOps() {
  for (auto& [name, op] : concurrent_ops)
    if (!op.counter) {
      op.name = name;
      op.counter = &metrics.For(name);
    }
}

void ServerCore::RegisterFrameReader(std::string op, FrameReader reader) {
  std::lock_guard lock(handle_->mu);
  auto it = impl_->concurrent_ops.find(op);
  if (it == impl_->concurrent_ops.end()) throw std::logic_error("a frame reader for no concurrent op: " + op);
  // Keeps a pointer to the op's table entry, so the op must be registered first and its entry must
  // stay in place. Readers are tried in the order they were added, and the first that takes the
  // frame wins.
  impl_->frame_readers.emplace_back(&it->second, std::move(reader));
}

void ServerCore::OnConnectionClosed(CloseHandler handler) {
  std::lock_guard lock(handle_->mu);
  impl_->close_handlers.push_back(std::move(handler));
}

void ServerCore::OnSignedOut(CloseHandler handler) {
  std::lock_guard lock(handle_->mu);
  impl_->sign_out_handlers.push_back(std::move(handler));
}

void ServerCore::OnTick(std::function<void()> handler) {
  std::lock_guard lock(handle_->mu);
  impl_->tick_handlers.push_back(std::move(handler));
}

void ServerCore::Tick() {
  std::lock_guard lock(handle_->mu);
  for (auto& h : impl_->tick_handlers) {
    try {
      h();
    } catch (const std::exception& e) {
      Log::Error(std::string("server: a tick handler failed: ") + e.what());
    }
  }
}

bool ServerCore::Push(ConnectionId to, nlohmann::json event) { return impl_->Queue(to, std::move(event)); }

// Runs one request for a caller in this process and returns the result or throws. A slow op must
// not be called while holding the core's lock: the pool needs that lock for the last step, and
// this thread would wait for it forever.
nlohmann::json ServerCore::Call(Session& session, const nlohmann::json& request) {
  auto start = std::chrono::steady_clock::now();
  if (impl_->SlowOp(request)) {
    // Waits here for the hash (this thread holds no lock meanwhile); CallAsync does not.
    std::promise<std::pair<nlohmann::json, std::exception_ptr>> answered;
    auto outcome = answered.get_future();
    CallAsync(session, request, [&answered, &session](nlohmann::json result, std::exception_ptr failure,
                                                      const Session& after) {
      // Written before set_value, so the caller's session is up to date once get() returns. The
      // references to locals stay valid because this function waits for the answer.
      session = after;
      answered.set_value({std::move(result), failure});
    });
    auto [result, failure] = outcome.get();
    if (failure) std::rethrow_exception(failure);
    return result;
  }
  const ConcurrentEntry* concurrent = impl_->FindConcurrent(request);
  // Stays unlocked for a concurrent op, so such calls do not wait for one another.
  Lock lock(handle_->mu, std::defer_lock);
  if (!concurrent) lock.lock();
  Batch out;
  std::string op_name = OpNameFor(*impl_, request);
  int code = 0;
  nlohmann::json result;
  // The failure is kept rather than thrown on at once, so that the events are flushed and the op
  // is counted first. An unexpected exception is logged and becomes a plain internal error for the
  // caller.
  std::exception_ptr failure;
  try {
    if (concurrent) {
      BatchScope scope(out, nullptr);
      Ctx ctx(*impl_, session, request);
      result = concurrent->handler(ctx);
    } else {
      result = Execute(*impl_, [&session](ServerCoreImpl&) { return &session; }, request, out);
    }
  } catch (const OpError& e) {
    code = e.code;
    failure = std::current_exception();
  } catch (const std::exception& e) {
    Log::Error(std::string("server: ") + op_name + " failed: " + e.what());
    code = op_code::kInternal;
    failure = std::make_exception_ptr(OpError(op_code::kInternal, "internal error"));
  }
  impl_->Flush(out);
  impl_->metrics.Record(op_name, code,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  if (failure) std::rethrow_exception(failure);
  return result;
}

void ServerCore::CallAsync(Session session, nlohmann::json request,
                           std::function<void(nlohmann::json result, std::exception_ptr failure, const Session& after)> done) {
  const SlowOpHandler* slow = impl_->SlowOp(request);
  if (!slow) {
    try {
      nlohmann::json result = Call(session, request);
      done(std::move(result), nullptr, session);
    } catch (...) {
      done(nullptr, std::current_exception(), session);
    }
    return;
  }
  auto start = std::chrono::steady_clock::now();
  // Shared by the finder and the answer, because this function returns before the worker is
  // finished. The handler changes this object, and `done` is given it as the session afterwards.
  auto held = std::make_shared<Session>(std::move(session));
  std::string op_name = OpNameFor(*impl_, request);
  auto answer = [this, held, done, op_name, start](nlohmann::json result, const OpError* failure, Batch& out) {
    impl_->Flush(out);
    impl_->metrics.Record(op_name, failure ? failure->code : 0,
                          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // The OpError is copied into the exception pointer, as `failure` is valid only during this
    // call.
    done(std::move(result), failure ? std::make_exception_ptr(*failure) : nullptr, *held);
  };
  // The return value is not needed: `answer` reports the outcome in both cases, and there is no
  // `done` to run.
  impl_->StartSlow(*slow, *held, request, [held](ServerCoreImpl&) { return held.get(); }, answer, nullptr);
}

void ServerCore::WaitForHashes() { impl_->hash_pool->Drain(); }

std::optional<Session> ServerCore::SessionForToken(std::string_view token) {
  std::lock_guard lock(handle_->mu);
  return impl_->auth->SessionForToken(token);
}

Database& ServerCore::database() { return *impl_->db; }
Wallet& ServerCore::wallet() { return *impl_->wallet; }
AuthService& ServerCore::auth() { return *impl_->auth; }
FileStore& ServerCore::files() { return *impl_->files; }
Metrics& ServerCore::metrics() { return impl_->metrics; }
SecureRandom& ServerCore::random() { return *impl_->random; }
const ServerConfig& ServerCore::config() const { return impl_->config; }
std::int64_t ServerCore::NowMs() const { return impl_->config.now_ms(); }

// ---------------------------------------------------------------------------

ServerConnection::~ServerConnection() { Close(); }

void ServerConnection::Close() {
  if (!handle_) return;
  // The mutex is recursive, so a handler that drops the last reference to a connection can get
  // here on the thread that already holds the lock.
  std::lock_guard lock(handle_->mu);
  if (handle_->impl) handle_->impl->CloseConnection(id_);
}

bool ServerConnection::closed() const {
  std::lock_guard lock(handle_->mu);
  if (!handle_->impl) return true;
  return !handle_->impl->WithOpen(id_, [](ConnState* c) { return c != nullptr; });
}

Session ServerConnection::session() const {
  // The live session is changed by handlers under the core's lock, so a reader needs it too. The
  // core's lock comes before the shard's; taking them the other way round could deadlock with the
  // ops, which look up connections while holding the core's lock.
  std::lock_guard lock(handle_->mu);
  if (!handle_->impl) return {};
  auto& shard = handle_->impl->ShardOf(id_);
  std::lock_guard conns(shard.mu);
  auto it = shard.conns.find(id_);
  return it == shard.conns.end() ? Session{} : it->second.session;
}

void ServerConnection::Refuse(int code, std::string_view message) {
  ServerCoreImpl* impl = handle_->impl;
  if (!impl) return;
  // A null id becomes "id": null in the frame, as no request id was read.
  impl->Deliver(id_, OutgoingFrame{ErrorFrame(nullptr, code, std::string(message)).dump(), nullptr});
  impl->metrics.Record("unknown", code, 0.0);
}

void ServerConnection::Receive(std::string_view frame) {
  std::mutex mu;
  std::condition_variable cv;
  bool finished = false;
  auto done = [&] {
    // Notifies while holding mu: the waiter below owns mu and cv on its stack, and could otherwise
    // wake, return and destroy them before notify_all has finished.
    std::lock_guard lock(mu);
    finished = true;
    cv.notify_all();
  };
  // True means the answer is already out and `done` will not run, so waiting would never end.
  if (Receive(frame, done)) return;
  std::unique_lock lock(mu);
  cv.wait(lock, [&] { return finished; });
}

namespace {

// Runs a frame reader's op as the frame's concurrent op.
class ReadFrame final : public FrameRun {
 public:
  // Lives only for one call of a reader and refers to that call's `done`. RunConcurrent moves
  // `done` away when a commit is pending; if the reader declines the frame, it is left for the
  // general path.
  ReadFrame(ServerCoreImpl& impl, ConnectionId conn, const ConcurrentEntry& op,
            std::chrono::steady_clock::time_point start, std::function<void()>& done)
      : impl_(impl), conn_(conn), op_(op), start_(start), done_(done) {}
  bool Run(std::int64_t id, const OpHandler& op) override {
    static const nlohmann::json kNoRequest = nlohmann::json::object();
    return impl_.RunConcurrent(conn_, op_, op, kNoRequest, id, start_, done_);
  }

 private:
  ServerCoreImpl& impl_;
  ConnectionId conn_;
  const ConcurrentEntry& op_;
  std::chrono::steady_clock::time_point start_;
  std::function<void()>& done_;
};

}  // namespace

bool ServerConnection::Receive(std::string_view frame, std::function<void()> done) {
  auto start = std::chrono::steady_clock::now();
  ServerCoreImpl* impl = handle_->impl;
  if (!impl) return true;
  // A frame over the limit skips the readers, so the parser refuses it as too large.
  if (frame.size() <= kMaxFrameBytes && !impl->config.parse_every_frame)
    for (const auto& [op, reader] : impl->frame_readers) {
      ReadFrame run(*impl, id_, *op, start, done);
      if (auto answered = reader(frame, run)) return *answered;
    }
  // Parsing needs no lock.
  nlohmann::json id;  // null until the frame names one
  nlohmann::json request;
  std::optional<OpError> frame_error;
  try {
    request = ParseJsonChecked(frame, kMaxFrameBytes);
    if (!request.is_object()) throw OpError(op_code::kBadRequest, "a request is a JSON object");
    auto idit = request.find("id");
    if (idit == request.end() || !idit->is_number_integer())
      throw OpError(op_code::kBadRequest, "a request needs an integer id");
    // Set only after the checks, so a frame with broken JSON or without an integer id is answered
    // with "id": null.
    id = *idit;
  } catch (const OpError& e) {
    // Kept for the locked path at the end, which builds the failure frame and counts it as
    // "unknown".
    frame_error = e;
  }

  const ConcurrentEntry* concurrent = frame_error ? nullptr : impl->FindConcurrent(request);
  if (concurrent) return impl->RunConcurrent(id_, *concurrent, concurrent->handler, request, id, start, done);
  if (const SlowOpHandler* slow = frame_error ? nullptr : impl->SlowOp(request)) {
    Session copy;
    // The session is copied under the shard's lock, for the first step of the slow op. A closed
    // connection gets no answer, and true tells the caller that there is nothing to wait for.
    if (!impl->WithOpen(id_, [&](ConnState* c) { return c && (copy = c->session, true); })) return true;
    ConnectionId me = id_;
    std::string op_name = OpNameFor(*impl, request);
    auto answer = [impl, me, id, op_name, start](nlohmann::json result, const OpError* failure, Batch& out) {
      nlohmann::json response = failure ? ErrorFrame(id, failure->code, failure->what())
                                        : nlohmann::json{{"id", id}, {"ok", true}, {"result", std::move(result)}};
      // The response goes out before the events the op queued.
      impl->Deliver(me, OutgoingFrame{Print(response), nullptr});
      impl->Flush(out);
      impl->metrics.Record(op_name, failure ? failure->code : 0, SecondsSince(start));
    };
    return impl->StartSlow(*slow, copy, request, ServerCoreImpl::LiveSession(me), answer, std::move(done));
  }

  Lock lock(handle_->mu);
  // Read again now that the lock is held, because the core may have gone while this thread waited
  // for it.
  impl = handle_->impl;
  if (!impl) return true;
  if (!impl->WithOpen(id_, [](ConnState* c) { return c != nullptr; })) return true;

  std::string op_name = frame_error ? "unknown" : OpNameFor(*impl, request);
  int code = 0;
  Batch out;
  nlohmann::json response = Answer(id, op_name, code, [&] {
    // Thrown inside Answer, so a bad frame gets its failure frame in the same way as a failed op.
    if (frame_error) throw *frame_error;
    // The handler works on the live session; a copy would lose sign-in changes.
    nlohmann::json result = Execute(*impl, ServerCoreImpl::LiveSession(id_), request, out);
    // Comes before the response, so the client's next concurrent op runs with what this one
    // changed in the session.
    impl->Publish(id_);
    return result;
  });
  impl = handle_->impl;
  if (!impl) return true;
  // When code is 0, `response` holds the bare result and is wrapped here; otherwise it is already
  // a complete failure frame.
  impl->Deliver(id_, OutgoingFrame{Print(code ? response : Success(id, std::move(response))), nullptr});
  impl->Flush(out);
  impl->metrics.Record(op_name, code, SecondsSince(start));
  return true;
}

const ConcurrentEntry* ServerCoreImpl::FindConcurrent(const nlohmann::json& request) const {
  auto op = request.find("op");
  if (op == request.end() || !op->is_string()) return nullptr;
  auto it = concurrent_ops.find(op->get_ref<const std::string&>());
  return it == concurrent_ops.end() ? nullptr : &it->second;
}

// A concurrent op: on the published session, without the core's lock. Its writes
// join the open group commit; the response (and what the op queued) waits for
// that commit, so the calling thread is free meanwhile.
bool ServerCoreImpl::RunConcurrent(ConnectionId conn, const ConcurrentEntry& op, const OpHandler& handler,
                                   const nlohmann::json& request, const nlohmann::json& id,
                                   std::chrono::steady_clock::time_point start, std::function<void()>& done) {
  // Holding the pointer keeps this session alive and unchanged for the whole op, even if a
  // sign-out publishes another one meanwhile. Null means the connection is closed, and the frame
  // is ignored.
  std::shared_ptr<const Session> session = WithOpen(conn, [](ConnState* c) {
    return c ? c->published : nullptr;
  });
  if (!session) return true;
  int code = 0;
  Batch out;
  std::vector<std::function<void()>> after;
  // Made before the handler runs, so that it covers the handler's writes; pending() below tells
  // whether there is a commit to wait for.
  Database::Deferral deferral(*db);
  bool silent = false;
  // The op's result, or (code not 0) the response frame of its failure.
  nlohmann::json response = Answer(id, op.name, code, [&] {
    BatchScope scope(out, &after);
    Ctx ctx(*this, *session, request);
    nlohmann::json result = handler(ctx);
    silent = ctx.omit_response();
    return result;
  });
  Metrics::Op* counter = op.counter;
  // Captures by value, as it may run on another thread after this function has returned. The
  // response goes first, then the queued events, then the AfterResponse work. A failure is sent
  // even when the op asked for no response.
  auto finish = [this, conn, id, start, counter, silent](nlohmann::json& response, Batch& out,
                                                        std::vector<std::function<void()>>& after, int code) {
    if (code != 0) Deliver(conn, OutgoingFrame{Print(response), nullptr});
    else if (!silent) Deliver(conn, OutgoingFrame{Print(Success(id, std::move(response))), nullptr});
    Flush(out);
    for (auto& fn : after) fn();
    metrics.Record(*counter, code, SecondsSince(start));
  };
  // With no commit to wait for, the answer goes out on this thread, and `done` is not called.
  if (!deferral.pending()) {
    finish(response, out, after, code);
    return true;
  }
  // The response, the batch and `done` move into the callback, which is mutable so that it can
  // replace or move them on when the commit ends.
  deferral.OnDurable([this, finish, response = std::move(response), out = std::move(out), after = std::move(after),
                      code, id, done = std::move(done)](CommitOutcome outcome,
                                                        const std::vector<DbPath>& written) mutable {
    const bool ok = outcome == CommitOutcome::kStored;
    if (!ok) {
      // Nothing the op learned may reach anybody: its writes are gone, or may be.
      response = ErrorFrame(id, op_code::kInternal,
                            outcome == CommitOutcome::kUnknown ? kOutcomeUnknownMessage : "the write was not stored");
      out.clear();
      code = op_code::kInternal;
    }
    finish(response, out, after, code);
    // Listeners hear of the change after the requester has its response, and only when the writes
    // are stored.
    if (ok && !written.empty()) Committed(written);
    // Last, so the connection's next frame cannot overtake this one's response and events.
    if (done) done();
  });
  return false;
}

}  // namespace khela
