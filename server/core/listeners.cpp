// The listeners: db.listen's and the server-side subscriptions, their last values,
// and the matching and delivery of each change to them.
#include <algorithm>
#include <set>

#include "platform/services/wire/database.h"
#include "server/core/access_rules.h"
#include "server/core/server_core.h"
#include "server/core/server_core_impl.h"

namespace khela {

namespace database = wire::database;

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
  return {{database::kPath, path.str()}, {database::kKey, path.Key()}, {database::kExists, value.has_value()},
          {database::kValue, value ? *value : nlohmann::json()}};
}

namespace {

// One listener a changed path reaches: `key` is the changed child of its node,
// null when its node, an ancestor or a descendant changed.
struct Hit {
  std::uint64_t id;
  Listener* listener;
  const DbPath* at;  // its path, as held by the index
  const std::string* key;
};

// The head of a db.value frame; the snapshot that follows is shared.
std::string ValueHead(std::int64_t listener) {
  std::string head = "{\"event\":\"db.value\",\"listener\":";
  head += std::to_string(listener);
  head += ',';
  return head;
}

}  // namespace

void ServerCoreImpl::OnChanged(const std::vector<DbPath>& paths) {
  Batch out;
  std::unique_lock lock(listen_mu);
  std::vector<Hit> hits;
  for (const auto& p : paths) {
    // Listeners on the path itself and on each ancestor.
    DbPath at;
    for (std::size_t depth = 0;; ++depth) {
      if (auto it = listening_at.find(at); it != listening_at.end())
        for (auto& [id, l] : it->second) hits.push_back({id, l, &it->first, depth == p.size() ? nullptr : &p[depth]});
      if (depth == p.size()) break;
      at = at.Child(p[depth]);
    }
    // Listeners below it: they sort right after it, until the first path outside.
    for (auto it = listening_at.upper_bound(p); it != listening_at.end() && p.IsAncestorOrSelf(it->first); ++it)
      for (auto& [id, l] : it->second) hits.push_back({id, l, &it->first, nullptr});
  }
  // In the order the listeners were added; one listener's hits side by side.
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.id < b.id; });
  out.reserve(hits.size());
  // Many listeners often watch one node: read and print each touched node once, and
  // every listener's frame shares that text (only the listener id is its own).
  struct Read {
    SharedValue value;
    std::shared_ptr<const std::string> printed;  // the snapshot's members and the closing brace
    // The value most of its listeners were last sent, and whether it differs.
    SharedValue compared;
    bool differs = false;
  };
  std::map<const DbPath*, Read> read;
  const DbPath* last_at = nullptr;
  Read* r = nullptr;
  ChildCache children;
  for (std::size_t i = 0; i < hits.size();) {
    const Hit& hit = hits[i];
    Listener& l = *hit.listener;
    std::size_t first = i;
    bool whole = false;
    for (; i < hits.size() && hits[i].id == hit.id; ++i)
      if (!hits[i].key) whole = true;
    if (!l.armed) {
      l.missed = true;
      continue;
    }
    if (l.child_events) {
      std::set<std::string> keys;
      if (!whole)
        for (std::size_t k = first; k < i; ++k) keys.insert(*hits[k].key);
      SendChildEvents(l, whole ? nullptr : &keys, children, out);
      continue;
    }
    if (hit.at != last_at) {
      last_at = hit.at;
      auto [cached, fresh] = read.try_emplace(hit.at);
      r = &cached->second;
      if (fresh) {
        r->value = SharedReadFor(l.path);
        std::string dumped =
            Snapshot(l.path, *r->value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        r->printed = std::make_shared<const std::string>(dumped.substr(1));
      }
    }
    if (l.last) {
      if (l.last == r->value) continue;
      // Listeners of one node mostly hold one shared value: compare it once.
      if (l.last != r->compared) {
        r->compared = l.last;
        r->differs = *l.last != *r->value;
      }
      if (!r->differs) continue;
    }
    l.last = r->value;
    if (l.callback) l.callback(Snapshot(l.path, *r->value));
    else out.emplace_back(l.conn, OutgoingFrame{ValueHead(l.client_id), r->printed});
  }
  if (out.empty()) return;
  // The frames go out in commit order, and without listen_mu: db.listen and the
  // next change's matching need not wait for them.
  std::lock_guard send(deliver_mu);
  lock.unlock();
  QueueListenerFrames(out);
}

void ServerCoreImpl::Committed(const std::vector<DbPath>& paths) {
  OnChanged(paths);
  bus->Publish(paths);
}

void ServerCoreImpl::QueueListenerFrames(Batch& out) {
  // Each connection's frames, in their order, are handed over together.
  std::vector<std::uint32_t> order(out.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&out](std::uint32_t a, std::uint32_t b) {
    return out[a].first != out[b].first ? out[a].first < out[b].first : a < b;
  });
  std::vector<OutgoingFrame> frames;
  for (std::size_t i = 0; i < order.size();) {
    ConnectionId to = out[order[i]].first;
    frames.clear();
    for (; i < order.size() && out[order[i]].first == to; ++i) frames.push_back(std::move(out[order[i]].second));
    QueueFrames(to, frames);
  }
  out.clear();
}

std::uint64_t ServerCoreImpl::AddListener(Listener l) {
  std::uint64_t id = next_listener++;
  if (!l.callback) listeners_of[l.conn].insert(id);
  DbPath path = l.path;
  Listener& added = listeners.emplace(id, std::move(l)).first->second;
  listening_at[std::move(path)].emplace(id, &added);
  return id;
}

std::map<std::uint64_t, Listener>::iterator ServerCoreImpl::EraseListener(
    std::map<std::uint64_t, Listener>::iterator it) {
  const Listener& l = it->second;
  if (!l.callback) {
    auto n = listeners_of.find(l.conn);
    if (n != listeners_of.end()) {
      n->second.erase(it->first);
      if (n->second.empty()) listeners_of.erase(n);
    }
  }
  if (auto at = listening_at.find(l.path); at != listening_at.end()) {
    at->second.erase(it->first);
    if (at->second.empty()) listening_at.erase(at);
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
    Batch out;
    SendChildEvents(l, nullptr, cache, out);
    for (auto& [to, frame] : out) QueueFrame(to, std::move(frame));
    return;
  }
  SharedValue value = SharedReadFor(l.path);
  if (l.last && *l.last == *value) return;
  l.last = value;
  auto snap = Snapshot(l.path, *value);
  snap["event"] = database::kValueEvent;
  snap[database::kListener] = l.client_id;
  QueueFrame(l.conn, OutgoingFrame{snap.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), nullptr});
}

void ServerCoreImpl::EndListeners(ConnectionId conn) {
  {
    std::lock_guard lock(listen_mu);
    auto own = listeners_of.find(conn);
    if (own == listeners_of.end()) return;
    std::set<std::uint64_t> ids = std::move(own->second);
    listeners_of.erase(own);
    for (std::uint64_t id : ids)
      if (auto it = listeners.find(id); it != listeners.end()) EraseListener(it);
  }
  // Frames matched to them before are out once this returns.
  std::lock_guard sent(deliver_mu);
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
