#pragma once
// Plain records as JSON text, written the way the engine's serialiser writes them:
// compact (no spaces), members in the order they were added (the record's field
// order), text as UTF-8 (Bengali names stay as they are, not \u escapes).
//
//   JsonRecord().Add("MyName", a).Add("OtherName", b).Add("MyCoin", 5).Dump()
//     -> {"MyName":"a","OtherName":"b","MyCoin":5}
//
// JsonRecordReader reads such a record back member by member, with an Error naming the
// member when it is missing or of another type.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/media/result.h"

namespace khela {

enum JsonRecordError { kJsonBadText = 20, kJsonNotRecord = 21, kJsonMissing = 22, kJsonWrongType = 23,
                       kJsonOutOfRange = 24 };

class JsonRecord {
 public:
  JsonRecord& Add(std::string_view name, std::string_view value);
  JsonRecord& Add(std::string_view name, const char* value) { return Add(name, std::string_view(value)); }
  JsonRecord& Add(std::string_view name, const std::string& value) { return Add(name, std::string_view(value)); }
  JsonRecord& Add(std::string_view name, int32_t value);
  JsonRecord& Add(std::string_view name, bool value);
  JsonRecord& Add(std::string_view name, float value);   // shortest text that reads back the same float
  JsonRecord& Add(std::string_view name, double value);  // a non-finite number is written as 0

  std::string Dump() const;
  size_t size() const { return members_.size(); }

 private:
  using Value = std::variant<std::string, int32_t, bool, float, double>;
  JsonRecord& Put(std::string_view name, Value v);
  std::vector<std::pair<std::string, Value>> members_;
};

class JsonRecordReader {
 public:
  // The text must be one JSON object.
  static Result<JsonRecordReader> Parse(std::string_view text);

  bool Has(std::string_view name) const;
  bool IsString(std::string_view name) const;
  bool IsNumber(std::string_view name) const;
  Result<std::string> GetString(std::string_view name) const;
  Result<int32_t> GetInt(std::string_view name) const;  // a whole number in 32-bit range
  Result<bool> GetBool(std::string_view name) const;
  Result<double> GetNumber(std::string_view name) const;
  // Members in the order they appear in the text.
  std::vector<std::string> MemberNames() const;
  // The member's value as compact JSON text (for nested values).
  Result<std::string> GetRaw(std::string_view name) const;

 private:
  struct Doc;
  explicit JsonRecordReader(std::shared_ptr<const Doc> doc) : doc_(std::move(doc)) {}
  std::shared_ptr<const Doc> doc_;
};

}  // namespace khela
