#pragma once
// The {time} key of a request's result: UTC, "HH:mm dd MMMM, yyyy" with English
// month names ("09:05 01 May, 2026").
#include <cstdint>
#include <string>

namespace khela::requests {

std::string ResultTimeKey(std::int64_t unix_ms);

}  // namespace khela::requests
