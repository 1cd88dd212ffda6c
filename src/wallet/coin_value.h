#pragma once
// The stored balance comes as a JSON number or as decimal text; both read through
// their text form as a signed 32-bit decimal integer.
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace khela {

// "65", "-5", "+7" parse; "", "6.5", "12a", " 1" and values beyond 32 bits do not.
std::optional<int32_t> ParseCoinText(std::string_view text);
// A number (an integer) or decimal text; anything else (absent, object, fraction) is nullopt.
std::optional<int32_t> ParseCoinValue(const nlohmann::json& value);

}  // namespace khela
