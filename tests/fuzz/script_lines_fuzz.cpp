// The headless automation script's lines, as the runner loads them. Whatever the text,
// loading either takes every step line (blank lines and "#" comments skipped) or stops at
// the first bad one with an error that names that line's number and keeps the steps
// before it; and the error of a "type" step does not depend on the text it would type
// (so it can never repeat it), whatever else is wrong with the line.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_check.h"
#include "platform/automation/script_runner.h"
#include "platform/engine/engine.h"

namespace {

std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// The line with the text its "type" step would type replaced by another, or "" when the
// line is not a JSON object with such a text.
std::string WithOtherTypedText(const std::string& line) {
  nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (!j.is_object() || !j.contains("type") || !j["type"].is_object()) return {};
  nlohmann::json& step = j["type"];
  if (!step.contains("text") || !step["text"].is_string()) return {};
  step["text"] = step["text"].get<std::string>() + "-other";
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The script with its line number `at` (from 1) replaced.
std::string WithLine(const std::string& script, int at, const std::string& replacement) {
  std::istringstream in(script);
  std::string raw, out;
  for (int line = 1; std::getline(in, raw); ++line) out += (line == at ? replacement : raw) + "\n";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static khela::Engine engine;
  const std::string script(reinterpret_cast<const char*>(data), size);
  khela::ScriptRunner runner(engine, script);

  std::istringstream in(script);
  std::string raw;
  int line = 0;
  size_t stepsBefore = 0;
  while (std::getline(in, raw)) {
    ++line;
    const std::string text = Trimmed(raw);
    if (text.empty() || text[0] == '#') continue;
    const std::string prefix = "line " + std::to_string(line) + ": ";
    if (runner.finished() && !runner.passed() && runner.error().rfind(prefix, 0) == 0) {
      FUZZ_CHECK(runner.stepCount() == stepsBefore, "the steps before the bad line are kept");
      const std::string other = WithOtherTypedText(text);
      if (!other.empty()) {
        khela::ScriptRunner again(engine, WithLine(script, line, other));
        FUZZ_CHECK(again.error() == runner.error(), "the error of a typing line does not depend on its text");
      }
      return 0;
    }
    ++stepsBefore;
  }
  FUZZ_CHECK(!runner.finished() || runner.passed(), "a failed load names one of the step lines");
  FUZZ_CHECK(runner.stepCount() == stepsBefore, "every step line is a step");
  FUZZ_CHECK(runner.passed() == (stepsBefore == 0), "a script without steps has passed at once");
  return 0;
}
