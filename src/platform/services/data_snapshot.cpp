/*
 * Presents a JSON value as a tree of database nodes. Child lookups and listings copy subtrees into
 * new snapshots, so a result outlives the snapshot it came from. A value that is not an object has
 * no children, and a lookup that misses yields a null snapshot.
 */
#include "platform/services/data_snapshot.h"

#include <utility>

#include "platform/services/db_path.h"

namespace khela {

DataSnapshot::DataSnapshot(std::string key, nlohmann::json value) : key_(std::move(key)), value_(std::move(value)) {}

std::string DataSnapshot::GetRawJsonValue() const { return value_.dump(); }

std::vector<DataSnapshot> DataSnapshot::Children() const {
  std::vector<DataSnapshot> out;
  if (!value_.is_object()) return out;
  out.reserve(value_.size());
  // nlohmann's object is an ordered std::map, so iteration is already in key order.
  for (auto it = value_.begin(); it != value_.end(); ++it) out.emplace_back(it.key(), it.value());
  return out;
}

size_t DataSnapshot::ChildrenCount() const { return value_.is_object() ? value_.size() : 0; }

bool DataSnapshot::HasChildren() const { return ChildrenCount() > 0; }

DataSnapshot DataSnapshot::Child(std::string_view path) const {
  const auto parsed = ParsePath(path);
  if (!parsed || parsed->empty()) return DataSnapshot(std::string(path), nullptr);
  const std::vector<std::string>& segs = *parsed;
  // Walks by pointer, so only the node finally reached is copied.
  const nlohmann::json* node = &value_;
  for (const std::string& seg : segs) {
    // A leaf partway down ends the walk: in {"a": 5}, "a/b" gives a missing snapshot with key "b".
    if (!node->is_object()) return DataSnapshot(segs.back(), nullptr);
    auto it = node->find(seg);
    if (it == node->end()) return DataSnapshot(segs.back(), nullptr);
    node = &*it;
  }
  return DataSnapshot(segs.back(), *node);
}

bool DataSnapshot::HasChild(std::string_view path) const { return Child(path).Exists(); }

}  // namespace khela
