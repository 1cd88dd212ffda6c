// Child events: a listener that asked for them ("events": "child") hears which
// children of its node were added, changed or removed, one event per child,
// instead of the node's whole value after every change. It keeps a digest of
// each child it was last told of, so an unchanged child is never sent again.
#include <algorithm>
#include <functional>

#include "platform/services/wire/database.h"
#include "server/core/server_core_impl.h"

namespace khela {

namespace database = wire::database;

namespace {

std::uint64_t Digest(const std::string& printed) { return std::hash<std::string>{}(printed); }

const char* TypeName(ChildEventType t) {
  switch (t) {
    case ChildEventType::kAdded: return database::kAdded;
    case ChildEventType::kChanged: return database::kChanged;
    case ChildEventType::kRemoved: return database::kRemoved;
  }
  return "";
}

}  // namespace

const ServerCoreImpl::ChildRead& ServerCoreImpl::ReadChild(const DbPath& child, const std::optional<nlohmann::json>& value,
                                                           ChildCache& cache) {
  auto it = cache.find(child);
  if (it != cache.end()) return it->second;
  ChildRead r;
  r.exists = value.has_value();
  std::string dumped = Snapshot(child, value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  r.digest = Digest(dumped);
  r.printed = std::make_shared<const std::string>(dumped.substr(1));
  return cache.emplace(child, std::move(r)).first->second;
}

std::size_t ServerCoreImpl::SendChildEvents(Listener& l, const std::set<std::string>* touched, ChildCache& cache,
                                            Batch& out) {
  std::vector<std::pair<std::string, std::optional<nlohmann::json>>> now;  // key -> value (absent: none)
  if (touched) {
    for (const auto& key : *touched) {
      if (l.path.IsRoot() && key == "Admin") continue;
      now.emplace_back(key, db->Get(l.path.Child(key)));
    }
  } else {
    auto whole = ReadFor(l.path);
    if (whole && whole->is_object())
      for (auto& [key, v] : whole->items()) now.emplace_back(key, std::move(v));
    // Every child told of and no longer there is gone.
    for (const auto& [key, digest] : l.children)
      if (!whole || !whole->is_object() || !whole->contains(key)) now.emplace_back(key, std::nullopt);
    std::sort(now.begin(), now.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  std::size_t sent = 0;
  for (auto& [key, value] : now) {
    const ChildRead& r = ReadChild(l.path.Child(key), value, cache);
    auto known = l.children.find(key);
    ChildEventType type;
    if (!r.exists) {
      if (known == l.children.end()) continue;
      type = ChildEventType::kRemoved;
      l.children.erase(known);
    } else if (known == l.children.end()) {
      type = ChildEventType::kAdded;
      l.children.emplace(key, r.digest);
    } else {
      if (known->second == r.digest) continue;
      type = ChildEventType::kChanged;
      known->second = r.digest;
    }
    out.emplace_back(l.conn, OutgoingFrame{std::string("{\"event\":\"") + database::kChildEvent + "\",\"" + database::kListener +
                                               "\":" + std::to_string(l.client_id) + ",\"" + database::kType + "\":\"" +
                                               TypeName(type) + "\",",
                                           r.printed});
    ++sent;
  }
  return sent;
}

}  // namespace khela
