// JSON text from a client against its limits. The first byte chooses the size limit (so
// texts both under and over it come up); the rest is the text. The checked parse must agree
// with an independent reading: 413 exactly when the text is over the limit; otherwise a
// value exactly when the text is valid JSON nested at most 64 levels (measured here by a
// streaming pass that builds nothing), else 400. A value it returns prints as text that
// parses back to the same value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_check.h"
#include "server/core/json_input.h"
#include "server/core/op.h"

namespace {

using nlohmann::json;

// Counts the deepest array or object of a text as the parser streams through it.
struct DepthMeter : nlohmann::json_sax<json> {
  int depth = 0, deepest = 0;
  bool open() {
    deepest = std::max(deepest, ++depth);
    return true;
  }
  bool close() {
    --depth;
    return true;
  }
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t limit = data[0] < 128 ? data[0] : std::size_t{1} << 20;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  DepthMeter meter;
  // A raw NUL byte is never valid JSON; the library's parser would stop at it.
  const bool valid = text.find('\0') == std::string_view::npos &&
                     json::sax_parse(text, &meter, json::input_format_t::json, /*strict=*/true);
  const bool within = text.size() <= limit;
  const bool shallow = meter.deepest <= 64;

  json value;
  int code = 0;
  try {
    value = khela::ParseJsonChecked(text, limit);
  } catch (const khela::OpError& e) {
    code = e.code;
  }
  if (!within) {
    FUZZ_CHECK(code == 413, "a text over the limit is refused as too large");
    return 0;
  }
  if (!valid || !shallow) {
    FUZZ_CHECK(code == 400, "invalid or too deep JSON is refused as a bad request");
    return 0;
  }
  FUZZ_CHECK(code == 0, "valid JSON within the limits is taken");
  const std::string printed = value.dump();
  json again;
  try {
    again = khela::ParseJsonChecked(printed, printed.size());
  } catch (const khela::OpError&) {
    FUZZ_CHECK(false, "a taken value prints as text that is taken again");
  }
  FUZZ_CHECK(again == value, "parse, print and parse agree");
  return 0;
}
