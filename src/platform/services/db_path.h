#pragma once
// Database paths: keys joined by "/". One leading and one trailing "/" are ignored; an
// empty key inside a path ("a//b") makes it invalid, so a reference built from an empty
// id never silently points at the parent node. The root is the empty path.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace khela {

// The keys of `path`, or nullopt when it holds an empty key.
std::optional<std::vector<std::string>> ParsePath(std::string_view path);
// The keys joined by "/".
std::string JoinKeys(const std::vector<std::string>& keys);
// The last key ("" for the root).
std::string PathKey(std::string_view path);

}  // namespace khela
