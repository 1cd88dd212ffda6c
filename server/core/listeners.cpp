// The listeners: db.listen's and the server-side subscriptions, their last values,
// and the matching and delivery of each change to them.
#include <set>

#include "server/core/access_rules.h"
#include "server/core/server_core.h"
#include "server/core/server_core_impl.h"

namespace khela {

std::optional<nlohmann::json> ServerCoreImpl::ReadFor(const DbPath& path) {
  auto v = db->Get(path);
  if (v && path.IsRoot() && v->is_object()) {
    v->erase("Admin");
    if (v->empty()) v.reset();
  }
  return v;
}

SharedValue ServerCoreImpl::SharedReadFor(const DbPath& path) {
  auto value = ReadFor(path);
  auto it = latest.find(path);
  if (it != latest.end()) {
    if (auto held = it->second.lock(); held && *held == value) return held;
  }
  auto shared = std::make_shared<const std::optional<nlohmann::json>>(std::move(value));
  latest[path] = shared;
  // Paths nobody holds any more are dropped now and then, so the index stays small.
  if (latest.size() > 2 * listeners.size() + 64) std::erase_if(latest, [](const auto& e) { return e.second.expired(); });
  return shared;
}

nlohmann::json ServerCoreImpl::Snapshot(const DbPath& path, const std::optional<nlohmann::json>& value) {
  return {{"path", path.str()}, {"key", path.Key()}, {"exists", value.has_value()},
          {"value", value ? *value : nlohmann::json()}};
}

void ServerCoreImpl::OnChanged(const std::vector<DbPath>& paths) {
  std::lock_guard lock(listen_mu);
  // Many listeners often watch one node: read and print each touched node once, and
  // every listener's frame shares that text (only the listener id is its own).
  struct Read {
    SharedValue value;
    std::shared_ptr<const std::string> printed;  // the snapshot's members and the closing brace
  };
  std::map<DbPath, Read> read;
  ChildCache children;
  for (auto& [id, l] : listeners) {
    bool touched = false;
    bool whole = false;  // the node itself or an ancestor changed, not only children
    std::set<std::string> keys;
    for (const auto& p : paths)
      if (p.Overlaps(l.path)) {
        touched = true;
        if (p.size() <= l.path.size()) whole = true;
        else keys.insert(p[l.path.size()]);
      }
    if (!touched) continue;
    if (!l.armed) {
      l.missed = true;
      continue;
    }
    if (l.child_events) {
      SendChildEvents(l, whole ? nullptr : &keys, children);
      continue;
    }
    auto cached = read.find(l.path);
    if (cached == read.end()) {
      Read r;
      r.value = SharedReadFor(l.path);
      std::string dumped =
          Snapshot(l.path, *r.value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      r.printed = std::make_shared<const std::string>(dumped.substr(1));
      cached = read.emplace(l.path, std::move(r)).first;
    }
    const auto& value = cached->second.value;
    if (l.last && (l.last == value || *l.last == *value)) continue;
    l.last = value;
    if (l.callback) {
      l.callback(Snapshot(l.path, *value));
    } else {
      QueueFrame(l.conn, OutgoingFrame{"{\"event\":\"db.value\",\"listener\":" + std::to_string(l.client_id) + ",",
                                       cached->second.printed});
    }
  }
}

std::uint64_t ServerCoreImpl::AddListener(Listener l) {
  std::uint64_t id = next_listener++;
  if (!l.callback) ++listeners_of[l.conn];
  listeners.emplace(id, std::move(l));
  return id;
}

std::map<std::uint64_t, Listener>::iterator ServerCoreImpl::EraseListener(
    std::map<std::uint64_t, Listener>::iterator it) {
  if (!it->second.callback) {
    auto n = listeners_of.find(it->second.conn);
    if (n != listeners_of.end() && --n->second == 0) listeners_of.erase(n);
  }
  return listeners.erase(it);
}

void ServerCoreImpl::ArmListener(std::uint64_t id) {
  std::lock_guard lock(listen_mu);
  auto it = listeners.find(id);
  if (it == listeners.end() || it->second.armed) return;
  Listener& l = it->second;
  l.armed = true;
  if (!l.missed) return;
  l.missed = false;
  if (l.child_events) {
    ChildCache cache;
    SendChildEvents(l, nullptr, cache);
    return;
  }
  SharedValue value = SharedReadFor(l.path);
  if (l.last && *l.last == *value) return;
  l.last = value;
  auto snap = Snapshot(l.path, *value);
  snap["event"] = "db.value";
  snap["listener"] = l.client_id;
  QueueFrame(l.conn, OutgoingFrame{snap.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), nullptr});
}

void ServerCoreImpl::EndListeners(ConnectionId conn) {
  std::lock_guard lock(listen_mu);
  for (auto it = listeners.begin(); it != listeners.end();) {
    if (it->second.conn == conn && !it->second.callback) it = EraseListener(it);
    else ++it;
  }
}

std::uint64_t ServerCore::Subscribe(const Session& session, std::string_view path_text,
                                    std::function<void(const nlohmann::json&)> on_value) {
  std::lock_guard lock(impl_->listen_mu);
  DbPath path = DbPath::Parse(path_text);
  AccessRules::CheckRead(session, path);
  Listener l;
  l.callback = std::move(on_value);
  l.path = path;
  l.session = session;
  l.last = impl_->SharedReadFor(path);
  auto snap = ServerCoreImpl::Snapshot(path, *l.last);
  auto cb = l.callback;
  auto id = impl_->AddListener(std::move(l));
  cb(snap);
  return id;
}

void ServerCore::Unsubscribe(std::uint64_t handle) {
  std::lock_guard lock(impl_->listen_mu);
  if (auto it = impl_->listeners.find(handle); it != impl_->listeners.end()) impl_->EraseListener(it);
}

}  // namespace khela
