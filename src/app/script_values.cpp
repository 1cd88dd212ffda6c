/*
 * Fills the ${NAME} places of a script's text in one pass from left to right, asking a lookup for
 * each name and writing its value escaped for a JSON string. Inserted values are not scanned
 * again, so a value containing "${" stays literal. The first bad name stops the pass with an
 * error.
 */
#include "app/script_values.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/data_dir.h"

namespace khela {
namespace {

void AppendJsonStringText(std::string& out, std::string_view value) {
  for (char c : value) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        // The cast matters where char is signed: bytes of 0x80 and above would compare as negative
        // and be escaped, breaking UTF-8 text.
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
}

}  // namespace

ScriptValueLookup RunScriptValues() {
  // Eight digits of the milliseconds since the epoch at start: new to each run for
  // more than a day, and short enough for a phone number ("017${KHELA_RUN}").
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  char run[16];
  // Zero-padded to keep the length fixed: 1700000012345 ms gives 00012345.
  std::snprintf(run, sizeof run, "%08lld", ms % 100000000LL);
  // The digits are captured once, so each ${KHELA_RUN} answered by this lookup gets the same ones.
  return [run = std::string(run)](std::string_view name) -> std::optional<std::string> {
    const std::string key(name);
    // The environment wins over both defaults, but a variable set to nothing counts as unset.
    if (const char* v = std::getenv(key.c_str()); v && *v) return std::string(v);
    if (name == "KHELA_DATA") return DefaultDataRoot();
    if (name == "KHELA_RUN") return run;
    return std::nullopt;
  };
}

std::optional<std::string> ExpandScriptValues(std::string_view text, const ScriptValueLookup& lookup,
                                              std::string& error) {
  std::string out;
  out.reserve(text.size());
  int line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((i == 0 || text[i - 1] == '\n') && text[i] == '#') {  // a comment stays as written
      const size_t end = text.find('\n', i);
      const size_t stop = end == std::string_view::npos ? text.size() : end;
      out.append(text.substr(i, stop - i));
      // Stops just before the newline, so the next round copies and counts it.
      i = stop - 1;
      continue;
    }
    const char c = text[i];
    if (c == '\n') ++line;
    if (c != '$' || i + 1 >= text.size() || text[i + 1] != '{') {
      out += c;
      continue;
    }
    // A name is letters, digits and underscores, closed by "}".
    size_t close = i + 2;
    while (close < text.size() && (std::isalnum(static_cast<unsigned char>(text[close])) || text[close] == '_')) ++close;
    // Also refuses an empty name, "${}".
    if (close == i + 2 || close >= text.size() || text[close] != '}') {
      error = "line " + std::to_string(line) + ": \"${\" is not closed by \"}\" after a name";
      return std::nullopt;
    }
    const std::string_view name = text.substr(i + 2, close - i - 2);
    std::optional<std::string> value = lookup(name);
    if (!value) {
      error = "line " + std::to_string(line) + ": ${" + std::string(name) + "} has no value";
      return std::nullopt;
    }
    AppendJsonStringText(out, *value);
    i = close;
  }
  return out;
}

}  // namespace khela
