#pragma once
// A database path: keys joined by "/". Parse checks the key rules and limits
// (docs/protocol.md) and throws OpError (400 malformed, 413 too long).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace khela {

inline constexpr std::size_t kMaxPathBytes = 768;
inline constexpr std::size_t kMaxPathKeys = 32;
inline constexpr std::size_t kMaxKeyBytes = 256;

class DbPath {
 public:
  DbPath() = default;  // the root
  explicit DbPath(std::vector<std::string> keys) : keys_(std::move(keys)) {}

  // Leading and trailing "/" are ignored; "" is the root.
  static DbPath Parse(std::string_view text);
  // Throws OpError(400) for a key that breaks the rules.
  static void CheckKey(std::string_view key);

  const std::vector<std::string>& keys() const { return keys_; }
  std::size_t size() const { return keys_.size(); }
  bool IsRoot() const { return keys_.empty(); }
  const std::string& operator[](std::size_t i) const { return keys_[i]; }
  std::string Key() const { return keys_.empty() ? std::string() : keys_.back(); }
  std::string str() const;  // "a/b/c"; "" for the root

  DbPath Child(std::string_view key) const;
  DbPath Parent() const;
  // True when this path equals `other` or lies above it.
  bool IsAncestorOrSelf(const DbPath& other) const;
  bool Overlaps(const DbPath& other) const {
    return IsAncestorOrSelf(other) || other.IsAncestorOrSelf(*this);
  }
  bool operator==(const DbPath&) const = default;
  bool operator<(const DbPath& o) const { return keys_ < o.keys_; }

 private:
  std::vector<std::string> keys_;
};

}  // namespace khela
