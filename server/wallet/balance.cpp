/*
 * Turns a stored JSON balance into an integer: the branch for the value's JSON type fills n, and a
 * shared range check at the end decides whether it is returned.
 */
#include "server/wallet/balance.h"

#include <charconv>
#include <limits>
#include <string>

namespace khela {

std::optional<std::int64_t> ParseBalance(const nlohmann::json& value) {
  std::int64_t n = 0;
  if (value.is_number_integer()) {
    n = value.get<std::int64_t>();
  } else if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
      return std::nullopt;
    n = static_cast<std::int64_t>(value.get<std::uint64_t>());
  } else if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    if (s.empty()) return std::nullopt;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    // std::from_chars accepts no leading plus, so it is skipped here: "+50" reads as 50.
    if (*b == '+') ++b;
    if (b == e) return std::nullopt;
    auto [ptr, ec] = std::from_chars(b, e, n);
    // Leftover characters reject the whole text: "50x" stops at the x, short of e.
    if (ec != std::errc() || ptr != e) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return n;
}

}  // namespace khela
