#pragma once
// JSON text from a client (a WebSocket frame, an HTTP body, a db.setRaw argument)
// becomes a value only through ParseJsonChecked: size first, then nesting depth, then
// the parse, so no route builds a value deep enough to exhaust the stack.
#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace khela {

// Throws OpError 413 when `text` is longer than `max_bytes`, 400 when it nests more
// than 64 levels of arrays and objects or is not valid JSON (or not valid UTF-8).
nlohmann::json ParseJsonChecked(std::string_view text, std::size_t max_bytes);

}  // namespace khela
