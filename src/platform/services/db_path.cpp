/*
 * Splits slash-separated paths into keys and joins keys back into a path without outer slashes.
 */
#include "platform/services/db_path.h"

namespace khela {

std::optional<std::vector<std::string>> ParsePath(std::string_view path) {
  std::vector<std::string> out;
  // Measured before trimming, because "/" and "//" both trim to nothing, yet only the first is the
  // root.
  const bool hadSlashes = path.size() > 1;
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  if (path.empty()) {
    if (hadSlashes) return std::nullopt;  // "//": an empty key between two slashes
    return out;
  }
  size_t i = 0;
  while (true) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    // Also catches a doubled slash at the end: "a//" trims to "a/", whose second key starts and
    // ends at 2.
    if (j == i) return std::nullopt;
    out.emplace_back(path.substr(i, j - i));
    if (j == path.size()) break;
    i = j + 1;
  }
  return out;
}

std::string JoinKeys(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& k : keys) {
    if (!out.empty()) out += '/';
    out += k;
  }
  return out;
}

std::string PathKey(std::string_view path) {
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace khela
