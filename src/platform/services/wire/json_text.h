#pragma once
// The one way JSON text from the other side of a link becomes a value: the size is
// checked first, then the nesting depth (by a scan that needs no stack), and only
// then is the text parsed. Printing, copying or storing a value nested deeper than
// the limit could exhaust the stack, so nothing deeper is ever built.
#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace khela::wire {

enum class JsonTextError { None, TooLarge, TooDeep, Invalid };

// Arrays and objects nested deeper than this are refused (docs/protocol.md).
inline constexpr int kMaxJsonDepth = 64;  // = Limits::kJsonDepth

// True when no array or object in `text` opens deeper than `max_depth` (strings and
// their escapes are skipped).
bool JsonDepthWithin(std::string_view text, int max_depth);

// Parses `text` into `out` when it is at most `max_bytes` long, nested at most
// `max_depth` levels and valid JSON (strings valid UTF-8); otherwise says why and
// leaves `out` null.
JsonTextError ParseJsonText(std::string_view text, std::size_t max_bytes, nlohmann::json& out,
                            int max_depth = kMaxJsonDepth);

}  // namespace khela::wire
