#include "platform/services/wire/json_text.h"

namespace khela::wire {

bool JsonDepthWithin(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      // An escaped quote does not end the string, so brackets after it remain uncounted.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // The outermost bracket counts as level 1: a limit of 1 accepts [1] and refuses [[1]].
      if (++depth > max_depth) return false;
    } else if (c == ']' || c == '}') {
      --depth;  // a bracket that closes nothing: the parser refuses the text
    }
  }
  return true;
}

JsonTextError ParseJsonText(std::string_view text, std::size_t max_bytes, nlohmann::json& out, int max_depth) {
  out = nullptr;
  if (text.size() > max_bytes) return JsonTextError::TooLarge;
  if (!JsonDepthWithin(text, max_depth)) return JsonTextError::TooDeep;
  // The parser takes a NUL byte for the end of the text and would read a valid prefix of
  // it as the whole; a raw NUL is never part of valid JSON (in a string it is escaped).
  if (text.find('\0') != std::string_view::npos) return JsonTextError::Invalid;
  nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return JsonTextError::Invalid;
  out = std::move(j);
  return JsonTextError::None;
}

}  // namespace khela::wire
