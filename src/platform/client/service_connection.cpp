#include "platform/client/service_connection.h"

#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/client/credentials_file.h"
#include "platform/client/request_key.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/services/db_path.h"
#include "platform/services/service_error.h"
#include "platform/services/wire/accounts.h"
#include "platform/services/wire/admin.h"
#include "platform/services/wire/database.h"
#include "platform/services/wire/files.h"
#include "platform/services/wire/frame.h"

namespace khela {

namespace accounts = wire::accounts;
namespace database = wire::database;
namespace files = wire::files;

using nlohmann::json;

namespace {

// Turns a Task<json> into a Task<T>: `convert` returns nullopt for a result of the wrong shape.
template <typename T, typename F>
Task<T> Then(Task<json> in, F convert) {
  // Copies of a Task share one result: the copy in the callback completes the one returned here. A
  // nullopt from `convert` becomes BadResponse, while a failed request passes its own error
  // through and `convert` is not run.
  Task<T> out;
  in.OnComplete([out, convert](const Task<json>& t) mutable {
    if (t.IsFaulted()) {
      out.Fail(t.error());
      return;
    }
    std::optional<T> v = convert(t.Result());
    if (v) out.Complete(std::move(*v));
    else out.Fail(Error(ServiceError::BadResponse, "Unexpected answer from the server"));
  });
  return out;
}

// A refusal by the server keeps its code; its message says what was refused ("sign-in
// refused: wrong password"), so the log's "Failed to register task with ..." reads as
// what happened. Failures of the client's own (no link, a lost link) stay as they are.
Task<json> Refused(Task<json> in, std::string what) {
  Task<json> out;
  in.OnComplete([out, what = std::move(what)](const Task<json>& t) mutable {
    if (!t.IsFaulted()) {
      out.Complete(t.Result());
      return;
    }
    Error e = t.error();
    const bool own = e.code >= ServiceError::Unreachable && e.code < ServiceError::Unreachable + 100;
    if (!own) e.message = what + " refused: " + e.message;
    out.Fail(std::move(e));
  });
  return out;
}

// Only the answer's content is dropped; a failed request still fails the returned task.
Task<Unit> Ignore(Task<json> in) {
  return Then<Unit>(std::move(in), [](const json&) { return std::optional<Unit>(Unit{}); });
}

// A missing member, a member of another type and a `j` that is no object all give an empty string,
// so callers test for empty instead of catching exceptions.
std::string StringMember(const json& j, const char* name) {
  auto it = j.find(name);
  return (it != j.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

DataSnapshot SnapshotFrom(const json& snap) {
  if (!snap.is_object()) return {};
  auto v = snap.find(database::kValue);
  return DataSnapshot(StringMember(snap, database::kKey), v == snap.end() ? json() : *v);
}

}  // namespace

struct ServiceConnection::Impl : std::enable_shared_from_this<Impl> {
  // `options` must stay declared above `credentials`: members are initialised in declaration
  // order, and the credentials path is built from the already moved-in options.dataDir. Without a
  // data directory the path is empty and the sign-in is not kept on disk.
  Impl(Dispatcher& d, TransportFactory f, ServiceConnectionOptions o)
      : main(d), factory(std::move(f)), options(std::move(o)),
        credentials(options.dataDir.empty() ? std::string() : options.dataDir + "/credentials") {}

  // The transport's callbacks use this dispatcher through a plain pointer, from the transport's
  // own thread, so it must outlive the transport.
  Dispatcher& main;
  TransportFactory factory;
  ServiceConnectionOptions options;
  CredentialsFile credentials;
  Engine* engine = nullptr;

  // The link.
  std::unique_ptr<Transport> transport;
  uint64_t generation = 0;   // callbacks of an older link are ignored
  LinkState state = LinkState::Idle;
  bool opened = false;       // the current link reached Open
  Error closedWhy;
  std::vector<std::string> queued;  // requests made while connecting

  // Requests.
  int64_t nextRequest = 1;
  // Emptied when a link closes, so each entry belongs to the current link. Request numbers go on
  // counting across links and are not used twice.
  std::unordered_map<int64_t, Task<json>> pending;

  // Keyed requests (CallOnce) whose answer a lost link took: sent again on the next link.
  struct KeyedRequest {
    std::string op;
    json args;  // with its "requestKey"
    Task<json> task;
    int sends = 0;
    uint64_t epoch = 0;  // the sign-in it was made under
  };
  std::vector<std::shared_ptr<KeyedRequest>> awaitingLink;

  // Handlers.
  uint64_t nextHandler = 1;
  // Keys come from the one nextHandler counter shared with linkHandlers, so an id names at most
  // one handler across both maps.
  std::map<HandlerId, std::pair<std::string, EventHandler>> eventHandlers;
  std::map<HandlerId, LinkHandler> linkHandlers;

  // Value and child listeners.
  struct Listener {
    std::string path;
    ValueListener onChange;
    ListenerErrorHandler onError;
    // The server's id for this listener on the current link; 0 while no db.listen has been
    // answered there.
    int64_t serverId = 0;
    bool subscribing = false;  // a db.listen for it is unanswered
    bool removed = false;      // removed while subscribing: dropped when the answer comes
    // A child listener: what the app was told of each child, so a new link, which
    // sends every child again as added, passes on only what changed meanwhile.
    ChildListener onChild;
    // Kept across links on purpose: DeliverChild compares with it to tell an added child from a
    // changed or an unchanged one.
    std::map<std::string, json> children;
    // On a new link, until the server's first `catchUpLeft` events are in; children
    // not among them went while the link was down.
    bool catchingUp = false;
    int64_t catchUpLeft = 0;
    std::set<std::string> caughtUp;
  };
  ValueListenerId nextListener = 1;
  std::map<ValueListenerId, Listener> listeners;
  // Leads from the server's listener id to ours. The server's ids hold for one link only, so this
  // is cleared whenever a link closes.
  std::unordered_map<int64_t, ValueListenerId> byServerId;

  // Reconnection (needs the engine's clock): after a link closes, a new one is made
  // after a delay that doubles from the first to the longest.
  bool wanted = false;        // the app wants a link (cleared by Disconnect)
  double retryAt = -1;        // engine unscaled time of the next attempt; -1 none
  double retryDelay = 0;
  bool polling = false;
  bool reachable = true;      // what the engine is told; kept while connecting
  bool toldUnreachable = false;  // the log said the server is not there (until a link opens)

  // Sign-in.
  std::optional<UserInfo> user;
  std::string token;
  std::string revoke;  // a session signed out while the link was down: ended on the next link
  // Bumped by every sign-out: an answer to a sign-in or resume sent before it must not
  // bring the signed-out account back.
  uint64_t signInEpoch = 0;
  std::optional<Task<DependencyStatus>> check;  // the check in flight

  // --- link ---
  void StartLink() {
    // Starts a bare link: the session's resume and the listeners' new listens are OpenLink's work.
    // Request calls this directly when the state is Idle.
    wanted = true;
    transport.reset();  // an old transport stops (and joins its thread) first
    ++generation;
    opened = false;
    closedWhy = Error();
    // Captured by value so that a frame or state change already posted by an old transport finds a
    // different generation when it runs and is dropped. Resetting the transport alone would not
    // take back what is already in the dispatcher's queue.
    const uint64_t gen = generation;
    std::weak_ptr<Impl> weak = shared_from_this();
    Dispatcher* d = &main;
    transport = factory();
    SetState(LinkState::Connecting, Error());
    transport->Start(
        [weak, d, gen](std::string frame) {
          d->Post([weak, gen, f = std::move(frame)]() {
            if (auto self = weak.lock(); self && self->generation == gen) self->HandleFrame(f);
          });
        },
        [weak, d, gen](LinkState st, const Error& why) {
          d->Post([weak, gen, st, why]() {
            if (auto self = weak.lock(); self && self->generation == gen) self->HandleLink(st, why);
          });
        });
  }

  // Every link change that handlers should hear of goes through here. `reachable` changes only on
  // Open and Closed, so the engine's value does not flicker during each reconnection attempt.
  void SetState(LinkState st, const Error& why) {
    state = st;
    if (st == LinkState::Open) reachable = true;
    if (st == LinkState::Closed) reachable = false;
    if (engine) engine->platform().reachable = reachable;
    // Handlers may add or remove handlers while being called, so the loop walks a copy and looks
    // each id up in the live map: one removed by an earlier handler is skipped, one added now
    // waits for the next change.
    auto handlers = linkHandlers;
    for (auto& [id, h] : handlers)
      if (linkHandlers.count(id)) h(st, why);
  }

  // Depends on `opened`: a link that never opened gives Unreachable, one that opened and closed
  // gives LinkLost, and CheckDependencies tells the two apart by that code. With a closedWhy
  // message of "refused" and no opening, the text is "Server unreachable: refused".
  Error DownError() const {
    if (!opened)
      return Error(ServiceError::Unreachable,
                   "Server unreachable" + (closedWhy.message.empty() ? std::string() : ": " + closedWhy.message));
    return Error(ServiceError::LinkLost,
                 "Connection lost" + (closedWhy.message.empty() ? std::string() : ": " + closedWhy.message));
  }

  void HandleLink(LinkState st, const Error& why) {
    if (st == LinkState::Open) {
      if (state != LinkState::Connecting) return;
      opened = true;
      if (toldUnreachable) Log::Info("Connected to " + options.serverName);
      toldUnreachable = false;
      retryDelay = options.reconnectFirstDelay;
      // What was asked while linking goes first (on a new link, the session's resume):
      // those who hear of the open link send at once, and must find the session back.
      auto frames = std::move(queued);
      queued.clear();
      for (auto& f : frames) transport->Send(std::move(f));
      SetState(LinkState::Open, Error());
      return;
    }
    if (st != LinkState::Closed || state == LinkState::Closed) return;
    closedWhy = why;
    state = LinkState::Closed;
    queued.clear();
    const Error err = DownError();
    // The operator hears once per outage, in plain words; each failed try is a trace line.
    Log::Debug("Server link closed: " + err.message);
    if (opened) {
      Log::Warning("Lost the link to " + options.serverName + (WillReconnect() ? ": trying again" : ""));
    } else if (!toldUnreachable) {
      // The reason at the default level: "no server" only when nothing answered; a link
      // refused (a certificate that does not verify, a plain link to another machine)
      // says so, since a running server does not help there.
      if (why.code == ServiceError::LinkRefused)
        Log::Warning("Cannot link to " + options.serverName + ": " + why.message);
      else
        Log::Warning("No server at " + options.serverName + (why.message.empty() ? "" : " (" + why.message + ")") +
                     ": check that khela-server is running");
    }
    toldUnreachable = !opened || toldUnreachable;
    auto inFlight = std::move(pending);
    pending.clear();
    byServerId.clear();
    std::map<ValueListenerId, Listener> lost;
    if (WillReconnect()) {
      // Listeners are kept and listen again on the next link, which sends each its
      // current value first, so they catch up on what they missed.
      for (auto it = listeners.begin(); it != listeners.end();) {
        if (it->second.removed) {
          it = listeners.erase(it);
          continue;
        }
        it->second.serverId = 0;
        it->second.subscribing = false;
        it->second.catchingUp = bool(it->second.onChild);
        ++it;
      }
    } else {
      lost = std::move(listeners);
      listeners.clear();
    }
    SetState(LinkState::Closed, err);
    for (auto& [id, task] : inFlight) task.Fail(err);
    for (auto& [id, l] : lost)
      if (!l.removed && l.onError) l.onError(err);
    // (A callback above may already have opened a new link.)
    if (state == LinkState::Closed && WillReconnect()) ScheduleReconnect();
  }

  // Needs the engine for its clock, so before BindReachability a closed link is final. Disconnect
  // makes it false by clearing `wanted`, and HandleLink then ends the listeners instead of keeping
  // them.
  bool WillReconnect() const { return options.reconnect && engine != nullptr && wanted; }

  void ScheduleReconnect() {
    // With a first delay of 1 and a longest of 5, the waits are 1, 2, 4, 5, 5: the current delay
    // is used for retryAt, then doubled and capped for the next time.
    if (retryDelay <= 0) retryDelay = options.reconnectFirstDelay;
    retryAt = engine->unscaledTime() + retryDelay;
    retryDelay = std::min(retryDelay * 2, options.reconnectMaxDelay);
    // One poll chain is enough: a poll already posted reads the new retryAt when it runs.
    if (!polling) PostPoll();
  }

  // Checks once per frame (each drain of the main-thread queue) whether it is time.
  void PostPoll() {
    polling = true;
    std::weak_ptr<Impl> weak = shared_from_this();
    main.Post([weak] {
      auto self = weak.lock();
      if (!self) return;
      self->polling = false;
      // The world may have changed since the post: Connect may have opened a link, or Disconnect
      // may have cleared retryAt. The chain then ends, and ScheduleReconnect starts another when
      // needed.
      if (self->state != LinkState::Closed || self->retryAt < 0 || !self->WillReconnect()) return;
      // The small tolerance keeps rounding in the clock's sums from costing one more frame.
      if (self->engine->unscaledTime() + 1e-9 < self->retryAt) {
        self->PostPoll();
        return;
      }
      self->retryAt = -1;
      self->OpenLink();
    });
  }

  // A new link, with the session resumed and every listener listening again on it.
  // Returns the first request on it: the resume (or, signed out, "auth.current").
  Task<json> OpenLink() {
    retryAt = -1;
    StartLink();
    if (!revoke.empty()) {
      // Requests run in order: this ends the old session before anything else.
      Request(accounts::kResumeOp, {{accounts::kToken, revoke}});
      Request(accounts::kSignOutOp, json::object());
      revoke.clear();
    }
    const bool resuming = !token.empty();
    Task<json> probe = resuming ? Request(accounts::kResumeOp, {{accounts::kToken, token}}) : Request(accounts::kCurrentOp, json::object());
    std::weak_ptr<Impl> weak = shared_from_this();
    probe.OnComplete([weak, resuming, epoch = signInEpoch](const Task<json>& t) {
      auto self = weak.lock();
      if (!self || self->signInEpoch != epoch) return;
      if (t.IsFaulted()) {
        // A kept token the server no longer knows is dropped.
        if (resuming && t.error().code == wire::Code::NotSignedIn) self->ForgetSignIn();
        return;
      }
      if (t.Result().is_object()) self->Account(t.Result());
    });
    std::vector<ValueListenerId> ids;
    for (auto& [id, l] : listeners)
      if (!l.removed && l.serverId == 0 && !l.subscribing) ids.push_back(id);
    for (ValueListenerId id : ids) Subscribe(id);
    // After the resume: requests on one link are answered in order.
    auto again = std::move(awaitingLink);
    awaitingLink.clear();
    for (auto& r : again) SendKeyed(r);
    return probe;
  }

  Task<json> RequestOnce(std::string_view op, json args) {
    auto r = std::make_shared<KeyedRequest>();
    r->op = std::string(op);
    r->epoch = signInEpoch;
    if (!args.is_object()) args = json::object();
    args["requestKey"] = NewRequestKey();
    r->args = std::move(args);
    SendKeyed(r);
    return r->task;
  }

  void SendKeyed(const std::shared_ptr<KeyedRequest>& r) {
    ++r->sends;
    std::weak_ptr<Impl> weak = shared_from_this();
    Request(r->op, r->args).OnComplete([weak, r](const Task<json>& t) {
      auto self = weak.lock();
      if (!t.IsFaulted()) {
        r->task.Complete(t.Result());
        return;
      }
      const int code = t.error().code;
      // The request may have reached the server (LinkLost) or not (Unreachable):
      // either way the same key makes sending it again safe.
      const bool lost = code == ServiceError::LinkLost || code == ServiceError::Unreachable;
      if (self && lost && self->signInEpoch != r->epoch) {
        r->task.Fail(Error(ServiceError::NotSignedIn, "Signed out"));
        return;
      }
      if (self && lost && self->WillReconnect() && r->sends < self->options.keyedSends) {
        Log::Debug("A money request waits for the next link: " + r->op);
        self->awaitingLink.push_back(r);
        return;
      }
      r->task.Fail(t.error());
    });
  }

  // No new link is coming, or the account that made them signed out: the waiting
  // keyed requests fail (they never go under another session).
  void FailAwaiting(const Error& why) {
    auto waiting = std::move(awaitingLink);
    awaitingLink.clear();
    for (auto& r : waiting) r->task.Fail(why);
  }

  // Files a new value or child listener and subscribes it, or, while a new link is
  // coming, leaves it to listen on that link.
  ValueListenerId AddListener(Listener l) {
    const ValueListenerId id = nextListener++;
    listeners.emplace(id, std::move(l));
    // On a closed link with no reconnection coming, Subscribe still runs: its request fails, and
    // that failure removes the listener and reaches its onError.
    if (!(state == LinkState::Closed && WillReconnect())) Subscribe(id);
    return id;
  }

  // Sends db.listen for a listener and files the server's listener id.
  void Subscribe(ValueListenerId id) {
    auto it = listeners.find(id);
    if (it == listeners.end()) return;
    it->second.subscribing = true;
    std::weak_ptr<Impl> weak = shared_from_this();
    json args = {{database::kPath, it->second.path}};
    if (it->second.onChild) args[database::kEvents] = database::kChildEvents;
    Request(database::kListenOp, args).OnComplete([weak, id](const Task<json>& t) {
      auto self = weak.lock();
      if (!self) return;
      auto it = self->listeners.find(id);
      if (it == self->listeners.end()) return;
      it->second.subscribing = false;
      const json& r = t.IsFaulted() ? json() : t.Result();
      auto sid = r.is_object() ? r.find(database::kListener) : r.end();
      if (t.IsFaulted() || sid == r.end() || !sid->is_number_integer()) {
        // A lost link with a reconnection coming keeps the listener for the next link.
        if (t.IsFaulted() && self->state == LinkState::Closed && self->WillReconnect() && !it->second.removed) return;
        ListenerErrorHandler onError = it->second.onError;
        const bool removed = it->second.removed;
        self->listeners.erase(it);
        if (!removed && onError)
          onError(t.IsFaulted() ? t.error() : Error(ServiceError::BadResponse, "Unexpected answer from the server"));
        return;
      }
      const int64_t serverId = sid->get<int64_t>();
      if (it->second.removed) {
        self->listeners.erase(it);
        self->Request(database::kUnlistenOp, {{database::kListener, serverId}});
        return;
      }
      it->second.serverId = serverId;
      self->byServerId[serverId] = id;
      if (it->second.catchingUp) {
        auto n = r.find(database::kChildren);
        it->second.catchUpLeft = n != r.end() && n->is_number_integer() ? n->get<int64_t>() : 0;
        it->second.caughtUp.clear();
        if (it->second.catchUpLeft <= 0) self->FinishCatchUp(id);
      }
    });
  }

  void HandleFrame(const std::string& text) {
    wire::Frame f = wire::ParseFrame(text);
    switch (f.kind) {
      case wire::Frame::Kind::Response: {
        if (!f.id.is_number_integer()) {
          Log::Warning("Server refused a frame: " + f.message);
          return;
        }
        auto it = pending.find(f.id.get<int64_t>());
        if (it == pending.end()) return;
        Task<json> task = it->second;
        pending.erase(it);
        if (f.ok) task.Complete(std::move(f.result));
        else task.Fail(Error(f.code, f.message));
        return;
      }
      case wire::Frame::Kind::Event:
        if (f.name == database::kValueEvent) DeliverValue(f.body);
        else if (f.name == database::kChildEvent) DeliverChild(f.body);
        else DeliverEvent(f.name, f.body);
        return;
      default:
        Log::Warning("Unreadable frame from the server: " + f.message);
    }
  }

  void DeliverValue(const json& ev) {
    Listener* l = ListenerOf(ev);
    if (!l) return;
    ValueListener cb = l->onChange;  // the callback may remove its own listener
    if (cb) cb(SnapshotFrom(ev));
  }

  // The live listener an event names, and its id (0 for none).
  ValueListenerId ListenerIdOf(const json& ev) const {
    auto sid = ev.find(database::kListener);
    if (sid == ev.end() || !sid->is_number_integer()) return 0;
    auto it = byServerId.find(sid->get<int64_t>());
    if (it == byServerId.end()) return 0;
    auto l = listeners.find(it->second);
    return l == listeners.end() || l->second.removed ? 0 : it->second;
  }
  Listener* ListenerOf(const json& ev) {
    ValueListenerId id = ListenerIdOf(ev);
    return id == 0 ? nullptr : &listeners.at(id);
  }

  // One db.child event: passed on unless the app already holds that child as it is.
  void DeliverChild(const json& ev) {
    const ValueListenerId id = ListenerIdOf(ev);
    Listener* l = id == 0 ? nullptr : &listeners.at(id);
    if (!l || !l->onChild) return;
    const std::string key = StringMember(ev, database::kKey);
    const bool gone = StringMember(ev, database::kType) == database::kRemoved;
    auto v = ev.find(database::kValue);
    json value = v == ev.end() ? json() : *v;
    std::optional<ChildEvent> tell;
    auto known = l->children.find(key);
    if (gone) {
      if (known != l->children.end()) {
        l->children.erase(known);
        tell = ChildEvent::Removed;
      }
    } else if (known == l->children.end()) {
      l->children.emplace(key, value);
      tell = ChildEvent::Added;
    } else if (known->second != value) {
      known->second = value;
      tell = ChildEvent::Changed;
    }
    bool caughtUp = false;
    if (l->catchingUp && l->catchUpLeft > 0) {
      l->caughtUp.insert(key);
      caughtUp = --l->catchUpLeft == 0;
    }
    ChildListener cb = l->onChild;  // the callback may remove its own listener
    if (tell) cb(*tell, DataSnapshot(key, gone ? json() : std::move(value)));
    if (caughtUp) FinishCatchUp(id);
  }

  // The children a new link did not send again were removed while it was down.
  void FinishCatchUp(ValueListenerId id) {
    auto it = listeners.find(id);
    if (it == listeners.end()) return;
    it->second.catchingUp = false;
    // Keys are gathered before any callback, and the listener is looked up again on every round,
    // because a callback may unlisten or sign out and so end the listener midway.
    std::vector<std::string> gone;
    for (const auto& [key, value] : it->second.children)
      if (!it->second.caughtUp.count(key)) gone.push_back(key);
    it->second.caughtUp.clear();
    for (const std::string& key : gone) {
      it = listeners.find(id);
      if (it == listeners.end() || it->second.removed) return;
      it->second.children.erase(key);
      ChildListener cb = it->second.onChild;
      cb(ChildEvent::Removed, DataSnapshot(key, json()));
    }
  }

  void DeliverEvent(const std::string& name, const json& ev) {
    // Matching handlers are copied so that one may add or remove handlers. A handler removed by an
    // earlier one in this round is skipped.
    std::vector<std::pair<HandlerId, EventHandler>> matching;
    for (auto& [id, h] : eventHandlers)
      if (h.first == name) matching.emplace_back(id, h.second);
    for (auto& [id, h] : matching)
      if (eventHandlers.count(id)) h(ev);
  }

  // Always returns a task; problems found here come back as a failed one and leave nothing in
  // `pending`. Idle starts a link and queues the frame, Connecting queues it, Open sends it, and
  // Closed fails at once even when a reconnection is planned.
  Task<json> Request(std::string_view op, const json& args) {
    Task<json> task;
    if (state == LinkState::Idle) StartLink();
    if (state == LinkState::Closed) {
      task.Fail(DownError());
      return task;
    }
    const int64_t id = nextRequest++;
    std::string frame;
    try {
      // Serialising throws on text that is not valid UTF-8; it is caught here so that callers deal
      // with failures only through the task.
      frame = wire::MakeRequest(id, op, args);
    } catch (const json::exception&) {
      task.Fail(Error(ServiceError::InvalidArgument, "Text that is not valid UTF-8 cannot be sent"));
      return task;
    }
    // Measured on the finished frame, so the request's wrapping and any base64 growth count
    // towards the limit.
    if (frame.size() > wire::Limits::kFrameBytes) {
      task.Fail(Error(wire::Code::TooLarge, "Request over the frame limit of " +
                                                std::to_string(wire::Limits::kFrameBytes) + " bytes"));
      return task;
    }
    pending.emplace(id, task);
    if (state == LinkState::Open) {
      if (!transport->Send(std::move(frame))) {
        pending.erase(id);
        task.Fail(Error(ServiceError::LinkLost, "Connection lost"));
      }
    } else {
      queued.push_back(std::move(frame));
    }
    return task;
  }

  // --- sign-in ---
  std::optional<UserInfo> Account(const json& r) {
    if (!r.is_object()) return std::nullopt;
    UserInfo u;
    u.userId = StringMember(r, accounts::kPlayerId);
    if (u.userId.empty()) return std::nullopt;
    u.displayName = StringMember(r, accounts::kDisplayName);
    u.email = StringMember(r, accounts::kEmail);
    u.phoneNumber = StringMember(r, accounts::kPhone);
    std::string t = StringMember(r, accounts::kToken);
    if (!t.empty()) {
      token = t;
      if (!credentials.path().empty() && !credentials.Store(token))
        Log::Warning("Could not keep the sign-in in " + credentials.path());
    }
    user = u;
    return u;
  }

  Task<UserInfo> SignIn(std::string_view op, json args, std::string what) {
    std::weak_ptr<Impl> weak = shared_from_this();
    return Then<UserInfo>(Refused(Request(op, args), std::move(what)), [weak, epoch = signInEpoch](const json& r) -> std::optional<UserInfo> {
      auto self = weak.lock();
      if (!self || self->signInEpoch != epoch) return std::nullopt;
      return self->Account(r);
    });
  }

  void ForgetSignIn() {
    token.clear();
    user.reset();
    if (!credentials.path().empty()) credentials.Erase();
  }
};

ServiceConnection::ServiceConnection(Dispatcher& mainThread, TransportFactory makeTransport, ServiceConnectionOptions options)
    : impl_(std::make_shared<Impl>(mainThread, std::move(makeTransport), std::move(options))) {}

ServiceConnection::~ServiceConnection() {
  // Stop the link first: its thread may still be delivering frames.
  impl_->transport.reset();
}

// Also switches reconnection on, as the retry delay runs on this engine's clock. The engine is
// kept as a plain pointer and must live as long as links can change state.
void ServiceConnection::BindReachability(Engine& engine) {
  impl_->engine = &engine;
  engine.platform().reachable = impl_->reachable;
}

void ServiceConnection::Connect() {
  // Does nothing while a link is open or being made. During a reconnection delay it tries at once.
  if (impl_->state == LinkState::Idle || impl_->state == LinkState::Closed) impl_->OpenLink();
}

void ServiceConnection::Disconnect() {
  impl_->wanted = false;
  impl_->retryAt = -1;
  impl_->FailAwaiting(impl_->DownError());
  if (impl_->transport && impl_->state != LinkState::Closed && impl_->state != LinkState::Idle)
    impl_->transport->Close();
}

std::string ServiceConnection::credentialsPath() const { return impl_->credentials.path(); }

// --- ServiceChannel ---

Task<json> ServiceConnection::Call(std::string_view op, json args) { return impl_->Request(op, args); }

Task<json> ServiceConnection::CallOnce(std::string_view op, json args) {
  return impl_->RequestOnce(op, std::move(args));
}

HandlerId ServiceConnection::OnEvent(std::string name, EventHandler handler) {
  HandlerId id = impl_->nextHandler++;
  impl_->eventHandlers.emplace(id, std::make_pair(std::move(name), std::move(handler)));
  return id;
}

HandlerId ServiceConnection::OnLinkChanged(LinkHandler handler) {
  HandlerId id = impl_->nextHandler++;
  impl_->linkHandlers.emplace(id, std::move(handler));
  return id;
}

void ServiceConnection::RemoveHandler(HandlerId id) {
  // Ids are unique across both maps, so one of these erases finds nothing and does no harm.
  impl_->eventHandlers.erase(id);
  impl_->linkHandlers.erase(id);
}

LinkState ServiceConnection::linkState() const { return impl_->state; }

// --- CloudDatabase ---

Task<DataSnapshot> ServiceConnection::Read(const std::string& path) {
  return Then<DataSnapshot>(impl_->Request(database::kGetOp, {{database::kPath, path}}), [](const json& r) -> std::optional<DataSnapshot> {
    if (!r.is_object() || !r.contains(database::kValue)) return std::nullopt;
    return SnapshotFrom(r);
  });
}

Task<Unit> ServiceConnection::Write(const std::string& path, json value) {
  return Ignore(impl_->Request(database::kSetOp, {{database::kPath, path}, {database::kValue, std::move(value)}}));
}

Task<Unit> ServiceConnection::Update(const std::string& path, json children) {
  return Ignore(impl_->Request(database::kUpdateOp, {{database::kPath, path}, {database::kValues, std::move(children)}}));
}

Task<Unit> ServiceConnection::Remove(const std::string& path) {
  return Ignore(impl_->Request(database::kRemoveOp, {{database::kPath, path}}));
}

ValueListenerId ServiceConnection::Listen(const std::string& path, ValueListener onChange, ListenerErrorHandler onError) {
  Impl::Listener l;
  l.path = path;
  l.onChange = std::move(onChange);
  l.onError = std::move(onError);
  return impl_->AddListener(std::move(l));
}

ValueListenerId ServiceConnection::ListenChildren(const std::string& path, ChildListener onChild,
                                                  ListenerErrorHandler onError) {
  Impl::Listener l;
  l.path = path;
  l.onChild = std::move(onChild);
  l.onError = std::move(onError);
  return impl_->AddListener(std::move(l));
}

void ServiceConnection::Unlisten(ValueListenerId id) {
  Impl& s = *impl_;
  auto it = s.listeners.find(id);
  if (it == s.listeners.end()) return;
  if (it->second.subscribing) {
    it->second.removed = true;  // the answer to db.listen removes it
    return;
  }
  const int64_t serverId = it->second.serverId;
  s.listeners.erase(it);
  if (serverId == 0) return;
  s.byServerId.erase(serverId);
  if (s.state == LinkState::Open) s.Request(database::kUnlistenOp, {{database::kListener, serverId}});
}

namespace {
// One client transaction: read, compute, compare-and-set; on a lost race the server
// answers with the current value and the update runs again on it.
struct TxnRun {
  // Weak, as is the pointer inside `request`, so a running transaction does not keep the
  // connection alive. The run itself lives through the callbacks that hold it.
  std::weak_ptr<void> owner;
  std::function<Task<json>(std::string_view, const json&)> request;
  std::string path;
  TransactionUpdate update;
  int attemptsLeft;
  Task<TransactionResult> out;

  static void Attempt(std::shared_ptr<TxnRun> run, json current) {
    std::optional<json> next = run->update(current);
    if (!next) {
      run->out.Complete(TransactionResult{false, DataSnapshot(PathKey(run->path), current)});
      return;
    }
    if (run->attemptsLeft-- <= 0) {
      run->out.Fail(Error(ServiceError::TransactionRetries, "Transaction lost the race too many times: " + run->path));
      return;
    }
    json op = {{database::kPath, run->path}, {database::kExpect, current}, {database::kValue, *next}};
    run->request(database::kTransactionOp, {{database::kOps, json::array({op})}}).OnComplete([run](const Task<json>& t) {
      if (run->owner.expired()) return;
      if (t.IsFaulted()) {
        run->out.Fail(t.error());
        return;
      }
      const json& r = t.Result();
      auto committed = r.is_object() ? r.find("committed") : r.end();
      auto values = r.is_object() ? r.find(database::kValues) : r.end();
      if (committed == r.end() || !committed->is_boolean() || values == r.end() || !values->is_array() ||
          values->size() != 1) {
        run->out.Fail(Error(ServiceError::BadResponse, "Unexpected answer from the server"));
        return;
      }
      if (committed->get<bool>()) {
        run->out.Complete(TransactionResult{true, DataSnapshot(PathKey(run->path), (*values)[0])});
        return;
      }
      Attempt(run, (*values)[0]);
    });
  }
};
}  // namespace

Task<TransactionResult> ServiceConnection::Transact(const std::string& path, TransactionUpdate update) {
  auto run = std::make_shared<TxnRun>();
  run->owner = impl_;
  std::weak_ptr<Impl> weak = impl_;
  run->request = [weak](std::string_view op, const json& args) {
    if (auto self = weak.lock()) return self->Request(op, args);
    return Task<json>::FromError(Error(ServiceError::NotReady, "Connection gone"));
  };
  run->path = path;
  run->update = std::move(update);
  run->attemptsLeft = impl_->options.transactionAttempts;
  Task<TransactionResult> out = run->out;
  impl_->Request(database::kGetOp, {{database::kPath, path}}).OnComplete([run](const Task<json>& t) {
    if (t.IsFaulted()) {
      run->out.Fail(t.error());
      return;
    }
    const json& r = t.Result();
    if (!r.is_object() || !r.contains(database::kValue)) {
      run->out.Fail(Error(ServiceError::BadResponse, "Unexpected answer from the server"));
      return;
    }
    TxnRun::Attempt(run, r[database::kValue]);
  });
  return out;
}

// --- Auth ---

Task<DependencyStatus> ServiceConnection::CheckDependencies() {
  Impl& s = *impl_;
  if (s.check && !s.check->IsCompleted()) return *s.check;
  if (s.token.empty() && !s.credentials.path().empty()) {
    if (auto kept = s.credentials.Load()) s.token = *kept;
  }
  Task<DependencyStatus> check;
  s.check = check;
  Task<json> probe;
  if (s.state == LinkState::Idle || s.state == LinkState::Closed) {
    probe = s.OpenLink();  // resumes the kept sign-in, if any, on the new link
  } else if (!s.token.empty()) {
    probe = s.Request(accounts::kResumeOp, {{accounts::kToken, s.token}});
    std::weak_ptr<Impl> weak = impl_;
    probe.OnComplete([weak, epoch = s.signInEpoch](const Task<json>& t) {
      auto self = weak.lock();
      if (!self || self->signInEpoch != epoch) return;
      if (t.IsFaulted() && t.error().code == wire::Code::NotSignedIn) self->ForgetSignIn();
      else if (!t.IsFaulted()) self->Account(t.Result());
    });
  } else {
    probe = s.Request(accounts::kCurrentOp, json::object());
  }
  probe.OnComplete([check](const Task<json>& t) mutable {
    if (!t.IsFaulted()) {
      check.Complete(DependencyStatus::Available);
      return;
    }
    const int code = t.error().code;
    if (code == ServiceError::Unreachable) check.Complete(DependencyStatus::Unreachable);
    else if (code == ServiceError::LinkLost || code == ServiceError::NotReady) check.Complete(DependencyStatus::Failed);
    else check.Complete(DependencyStatus::Available);  // the server answered: the link works
  });
  return check;
}

std::optional<UserInfo> ServiceConnection::CurrentUser() const { return impl_->user; }

Task<UserInfo> ServiceConnection::SignInWithEmail(std::string_view email, std::string_view password) {
  return impl_->SignIn(accounts::kSignInOp, {{accounts::kEmail, email}, {accounts::kPassword, password}}, "sign-in");
}

Task<UserInfo> ServiceConnection::CreateUserWithEmail(std::string_view email, std::string_view password) {
  return impl_->SignIn(accounts::kSignUpOp, {{accounts::kEmail, email}, {accounts::kPassword, password}}, "sign-up");
}

Task<Unit> ServiceConnection::SetDisplayName(std::string_view name) {
  std::weak_ptr<Impl> weak = impl_;
  std::string n(name);
  return Then<Unit>(Refused(impl_->Request(accounts::kSetDisplayNameOp, {{accounts::kName, n}}), "setting the name"), [weak, n](const json&) {
    if (auto self = weak.lock(); self && self->user) self->user->displayName = n;
    return std::optional<Unit>(Unit{});
  });
}

Task<Unit> ServiceConnection::SendPasswordResetEmail(std::string_view email) {
  return Ignore(Refused(impl_->Request(accounts::kSendPasswordResetOp, {{accounts::kEmail, email}}), "the password reset mail"));
}

Task<std::string> ServiceConnection::SendPhoneCode(std::string_view phoneNumber) {
  return Then<std::string>(Refused(impl_->Request(accounts::kPhoneStartOp, {{accounts::kPhone, phoneNumber}}), "the phone code"),
                           [](const json& r) -> std::optional<std::string> {
                             std::string id = r.is_object() ? StringMember(r, accounts::kVerificationId) : std::string();
                             if (id.empty()) return std::nullopt;
                             return id;
                           });
}

Task<UserInfo> ServiceConnection::SignInWithPhoneCode(std::string_view verificationId, std::string_view code) {
  return impl_->SignIn(accounts::kPhoneVerifyOp, {{accounts::kVerificationId, verificationId}, {accounts::kCode, code}}, "phone sign-in");
}

Task<Unit> ServiceConnection::UnlockAdmin(std::string_view code) {
  return Ignore(impl_->Request(wire::admin::kUnlockOp, {{wire::admin::kCode, code}}));
}

void ServiceConnection::SignOut() {
  Impl& s = *impl_;
  ++s.signInEpoch;
  if (s.state == LinkState::Open || s.state == LinkState::Connecting) s.Request(accounts::kSignOutOp, json::object());
  else if (!s.token.empty()) s.revoke = s.token;  // the server hears of it on the next link
  s.ForgetSignIn();
  // The server ends this session's listeners; tell their owners.
  auto dropped = std::move(s.listeners);
  s.listeners.clear();
  s.byServerId.clear();
  const Error err(ServiceError::NotSignedIn, "Signed out");
  s.FailAwaiting(err);
  for (auto& [id, l] : dropped)
    if (!l.removed && l.onError) l.onError(err);
}

// --- CloudFileStore ---

Task<Unit> ServiceConnection::Upload(std::string_view path, std::vector<uint8_t> bytes, std::string_view contentType) {
  return Ignore(impl_->Request(
      files::kUploadOp,
      {{files::kPath, path}, {files::kContentType, contentType}, {files::kData, wire::Base64Encode(bytes.data(), bytes.size())}}));
}

Task<std::string> ServiceConnection::GetDownloadUrl(std::string_view path) {
  return Then<std::string>(impl_->Request(files::kUrlOp, {{files::kPath, path}}), [](const json& r) -> std::optional<std::string> {
    std::string url = r.is_object() ? StringMember(r, files::kUrl) : std::string();
    if (url.empty()) return std::nullopt;
    return url;
  });
}

}  // namespace khela
