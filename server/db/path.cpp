/*
 * Turns path text into a list of checked keys and compares such lists key by key. Parse and
 * CheckKey are where the rules are enforced; Child and the constructor take keys as given, so keys
 * from outside must go through CheckKey first.
 */
#include "server/db/path.h"

#include "server/base/op_error.h"

namespace khela {

void DbPath::CheckKey(std::string_view key) {
  if (key.empty()) throw OpError(op_code::kBadRequest, "invalid path: empty key");
  if (key.size() > kMaxKeyBytes) throw OpError(op_code::kTooLarge, "key longer than 256 bytes");
  if (key == "." || key == "..") throw OpError(op_code::kBadRequest, "invalid key: \".\" and \"..\" are not keys");
  // Read as unsigned, so bytes of UTF-8 text from 0x80 up are not taken for negative values below
  // 0x20.
  for (unsigned char c : key) {
    if (c == '/') throw OpError(op_code::kBadRequest, "invalid key: contains \"/\"");
    if (c < 0x20 || c == 0x7F) throw OpError(op_code::kBadRequest, "invalid key: contains a control character");
  }
}

DbPath DbPath::Parse(std::string_view text) {
  // Measured before the outer slashes are stripped, so they count towards the limit.
  if (text.size() > kMaxPathBytes) throw OpError(op_code::kTooLarge, "path longer than 768 bytes");
  while (!text.empty() && text.front() == '/') text.remove_prefix(1);
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  std::vector<std::string> keys;
  while (!text.empty()) {
    auto slash = text.find('/');
    std::string_view key = text.substr(0, slash);
    // Only outer slashes are forgiven: "/a//b/" becomes "a//b", whose second key is empty and
    // throws.
    CheckKey(key);
    keys.emplace_back(key);
    if (keys.size() > kMaxPathKeys) throw OpError(op_code::kTooLarge, "path deeper than 32 keys");
    if (slash == std::string_view::npos) break;
    text.remove_prefix(slash + 1);
    if (text.empty()) break;
  }
  return DbPath(std::move(keys));
}

std::string DbPath::str() const {
  std::string out;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (i) out += '/';
    out += keys_[i];
  }
  return out;
}

DbPath DbPath::Child(std::string_view key) const {
  auto keys = keys_;
  keys.emplace_back(key);
  return DbPath(std::move(keys));
}

// The parent of the root is the root.
DbPath DbPath::Parent() const {
  auto keys = keys_;
  if (!keys.empty()) keys.pop_back();
  return DbPath(std::move(keys));
}

bool DbPath::IsAncestorOrSelf(const DbPath& other) const {
  // Whole keys are compared, so "users/7" is not above "users/70"; the root, with no keys, is
  // above every path.
  if (keys_.size() > other.keys_.size()) return false;
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] != other.keys_[i]) return false;
  return true;
}

}  // namespace khela
