/*
 * Turns flat records into JSON text and reads such text back with typed errors. On the writing
 * side, added values collect in a vector that keeps their order, and Dump converts them at the
 * end, so nothing is formatted before then. On the reading side, Parse must succeed first: it
 * fixes one parsed document, which copies of the reader share and the getters search by name. The
 * getters report a missing member and a mistyped one with different error codes.
 */
#include "platform/storage/json_record.h"

#include <charconv>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <nlohmann/json.hpp>

namespace khela {

using OrderedJson = nlohmann::ordered_json;

// ---------------------------------------------------------------- writing

JsonRecord& JsonRecord::Put(std::string_view name, Value v) {
  // Adding a = 1, b = 2 and then a = "x" gives {"a":"x","b":2}: the variant takes the new type
  // along with the new value.
  for (auto& [n, value] : members_)
    if (n == name) {
      value = std::move(v);  // a member named twice keeps its first place
      return *this;
    }
  members_.emplace_back(std::string(name), std::move(v));
  return *this;
}

JsonRecord& JsonRecord::Add(std::string_view name, std::string_view value) { return Put(name, std::string(value)); }
JsonRecord& JsonRecord::Add(std::string_view name, int32_t value) { return Put(name, value); }
// Without the const char* overload in the header, a string literal would land here, since pointer
// to bool is a standard conversion and wins over string_view.
JsonRecord& JsonRecord::Add(std::string_view name, bool value) { return Put(name, value); }
JsonRecord& JsonRecord::Add(std::string_view name, float value) { return Put(name, value); }
JsonRecord& JsonRecord::Add(std::string_view name, double value) { return Put(name, value); }

namespace {
// The double whose text is the float's shortest round-trip text: the fewest
// significant digits that read back as the same float (at most 9 do).
double ShortestFloatValue(float v) {
  char buf[32];
  // 0.1f stops at one digit with "0.1"; a third as a float needs eight, "0.33333334".
  for (int digits = 1; digits < 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    // The text is compared as a float and returned as a double. Comparing doubles would fail for
    // 0.1f, whose exact value is not the double 0.1.
    if (std::strtof(buf, nullptr) == v) return std::strtod(buf, nullptr);
  }
  // Nine digits identify any finite float, so this text needs no check. NaN equals nothing and
  // would also end up here, which is why Dump filters non-finite values first.
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return std::strtod(buf, nullptr);
}
}  // namespace

std::string JsonRecord::Dump() const {
  OrderedJson doc = OrderedJson::object();
  for (const auto& member : members_) {
    // Named copies of the pair's parts: a lambda may capture them on every compiler.
    const auto& name = member.first;
    const auto& value = member.second;
    std::visit(
        [&doc, &name](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, float>) {
            // Through the float's own shortest text, so 0.1f is written 0.1, not 0.100000001490116.
            if (!std::isfinite(v)) {
              // JSON has no infinity or NaN, and the library would write null, which GetNumber
              // refuses; a zero still reads back as a number.
              doc[name] = 0;
              return;
            }
            doc[name] = ShortestFloatValue(v);
          } else if constexpr (std::is_same_v<T, double>) {
            doc[name] = std::isfinite(v) ? v : 0.0;
          } else {
            doc[name] = v;
          }
        },
        value);
  }
  // Text that is not valid UTF-8 is written with replacement characters rather than refused.
  return doc.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// ---------------------------------------------------------------- reading

struct JsonRecordReader::Doc {
  OrderedJson json;
  const OrderedJson* Find(std::string_view name) const {
    auto it = json.find(std::string(name));
    // The pointer goes into the document, so it is good only while the Doc lives; the readers'
    // shared_ptr keeps it alive.
    return it != json.end() ? &*it : nullptr;
  }
};

namespace {
// The words carry their article because Mistyped puts them into a sentence: "member 'x' is text,
// not a bool".
std::string KindOf(const OrderedJson& v) {
  if (v.is_string()) return "text";
  if (v.is_boolean()) return "a bool";
  if (v.is_number()) return "a number";
  if (v.is_null()) return "null";
  if (v.is_array()) return "an array";
  return "an object";
}
Error Missing(std::string_view name) { return Error(kJsonMissing, "member '" + std::string(name) + "' is missing"); }
Error Mistyped(std::string_view name, const OrderedJson& v, const char* wanted) {
  return Error(kJsonWrongType, "member '" + std::string(name) + "' is " + KindOf(v) + ", not " + wanted);
}
}  // namespace

Result<JsonRecordReader> JsonRecordReader::Parse(std::string_view text) {
  auto doc = std::make_shared<Doc>();
  try {
    doc->json = OrderedJson::parse(text.begin(), text.end());
  } catch (const OrderedJson::parse_error& e) {
    return Error(kJsonBadText, std::string("not JSON: ") + e.what());
  }
  // An array, a bare number or null is valid JSON but has no named members; MemberNames relies on
  // an object here, as key() throws on other kinds.
  if (!doc->json.is_object()) return Error(kJsonNotRecord, "JSON is " + KindOf(doc->json) + ", not a record");
  return JsonRecordReader(std::move(doc));
}

// A member holding null counts as present, though the typed getters then report it as mistyped.
bool JsonRecordReader::Has(std::string_view name) const { return doc_->Find(name) != nullptr; }

bool JsonRecordReader::IsString(std::string_view name) const {
  const OrderedJson* v = doc_->Find(name);
  return v && v->is_string();
}

bool JsonRecordReader::IsNumber(std::string_view name) const {
  const OrderedJson* v = doc_->Find(name);
  return v && v->is_number();
}

Result<std::string> JsonRecordReader::GetString(std::string_view name) const {
  const OrderedJson* v = doc_->Find(name);
  if (!v) return Missing(name);
  if (!v->is_string()) return Mistyped(name, *v, "text");
  return v->get<std::string>();
}

Result<int32_t> JsonRecordReader::GetInt(std::string_view name) const {
  const OrderedJson* v = doc_->Find(name);
  if (!v) return Missing(name);
  // True for signed and unsigned storage alike. The parser keeps 7 as unsigned and -7 as signed,
  // so the second range check below serves the negative numbers.
  if (v->is_number_integer()) {
    // Unsigned values above INT64_MAX are kept as unsigned: compare in that type.
    if (v->is_number_unsigned()) {
      uint64_t u = v->get<uint64_t>();
      if (u > static_cast<uint64_t>(INT32_MAX))
        return Error(kJsonOutOfRange, "member '" + std::string(name) + "' is beyond 32 bits");
      return static_cast<int32_t>(u);
    }
    int64_t i = v->get<int64_t>();
    if (i < INT32_MIN || i > INT32_MAX)
      return Error(kJsonOutOfRange, "member '" + std::string(name) + "' is beyond 32 bits");
    return static_cast<int32_t>(i);
  }
  // A whole number may be written with a fraction part: 5.0 gives 5, while 5.5 is a type error
  // rather than a range error.
  if (v->is_number_float()) {
    double d = v->get<double>();
    if (d != std::floor(d)) return Mistyped(name, *v, "a whole number");
    // The range is checked before the cast, because casting a double that does not fit an int32_t
    // is undefined behaviour.
    if (d < INT32_MIN || d > INT32_MAX)
      return Error(kJsonOutOfRange, "member '" + std::string(name) + "' is beyond 32 bits");
    return static_cast<int32_t>(d);
  }
  return Mistyped(name, *v, "a whole number");
}

Result<bool> JsonRecordReader::GetBool(std::string_view name) const {
  const OrderedJson* v = doc_->Find(name);
  if (!v) return Missing(name);
  if (!v->is_boolean()) return Mistyped(name, *v, "a bool");
  return v->get<bool>();
}

Result<double> JsonRecordReader::GetNumber(std::string_view name) const {
  const OrderedJson* v = doc_->Find(name);
  if (!v) return Missing(name);
  if (!v->is_number()) return Mistyped(name, *v, "a number");
  return v->get<double>();
}

std::vector<std::string> JsonRecordReader::MemberNames() const {
  std::vector<std::string> out;
  for (auto it = doc_->json.begin(); it != doc_->json.end(); ++it) out.push_back(it.key());
  return out;
}

// Text comes back with its quotes and escapes, so the result is JSON itself. For {"p":{"x":1}},
// GetRaw("p") gives {"x":1}, which Parse accepts as a record of its own.
Result<std::string> JsonRecordReader::GetRaw(std::string_view name) const {
  const OrderedJson* v = doc_->Find(name);
  if (!v) return Missing(name);
  return v->dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

}  // namespace khela
