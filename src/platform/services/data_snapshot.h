#pragma once
// DataSnapshot: what one read of a database node saw. The value keeps its JSON type
// (the string "50" and the number 50 stay different); a missing node is a snapshot
// that does not exist, never a failure.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace khela {

class DataSnapshot {
 public:
  DataSnapshot() = default;
  // `value` null means the node does not exist (the database stores no nulls).
  DataSnapshot(std::string key, nlohmann::json value);

  bool Exists() const { return !value_.is_null(); }
  // The node's last path segment; empty for the root.
  const std::string& Key() const { return key_; }
  // The node's value as stored: null when absent, else a string, number, boolean or object.
  const nlohmann::json& Value() const { return value_; }
  // The whole subtree as compact JSON text ("null" when absent).
  std::string GetRawJsonValue() const;

  // Children in key order (byte-wise); none for a leaf or a missing node.
  std::vector<DataSnapshot> Children() const;
  size_t ChildrenCount() const;
  bool HasChildren() const;
  // `path` may name a grandchild ("a/b"); a missing child, and an empty or invalid
  // path, give a snapshot that does not exist.
  DataSnapshot Child(std::string_view path) const;
  bool HasChild(std::string_view path) const;

 private:
  std::string key_;
  nlohmann::json value_;
};

}  // namespace khela
