#pragma once
// The stored balance's two forms: a JSON number or a JSON string of decimal
// digits. Both read as a signed 32-bit integer through their text form.
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

namespace khela {

// nullopt when the value is neither an integer number nor decimal text in 32 bits.
std::optional<std::int64_t> ParseBalance(const nlohmann::json& value);

}  // namespace khela
