/*
 * Both readers end in one parser, so a JSON integer and the same digits as text meet identical
 * limits.
 */
#include "wallet/coin_value.h"

#include <charconv>
#include <limits>

namespace khela {

std::optional<int32_t> ParseCoinText(std::string_view text) {
  // from_chars takes a minus sign but no plus, so a leading plus is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first foreign character; "12a" ends at 'a', short of the end, and is
  // refused.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // 2147483648 still fits the 64-bit value and is turned away here instead of wrapping in the
  // cast.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<int32_t> ParseCoinValue(const nlohmann::json& value) {
  if (value.is_string()) return ParseCoinText(value.get_ref<const std::string&>());
  if (value.is_number_integer()) return ParseCoinText(value.dump());
  return std::nullopt;
}

}  // namespace khela
