/*
 * Swaps digits between their Latin and Bengali forms inside UTF-8 text, groups whole numbers for
 * reading, and checks and reads plain whole numbers. The functions share no state and can be
 * chained: parse a number, group it, then swap its digits. Only digits are swapped, so commas,
 * signs and letters pass through.
 */
#include "platform/lang/digits.h"

#include "platform/lang/script_runs.h"

namespace khela {
namespace {

constexpr char32_t kBengaliZero = 0x09E6;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    // Bengali digits take this three-byte form: U+09E6 becomes E0 A7 A6.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

char32_t LatinDigitOf(char32_t c) {
  if (c >= '0' && c <= '9') return c;
  if (c >= kBengaliZero && c <= kBengaliZero + 9) return U'0' + (c - kBengaliZero);
  // 0 is free to mean "not a digit", since the digit zero itself returns U'0', which is 0x30.
  return 0;
}

std::string ToBengaliDigits(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  // Going byte by byte is enough, because the bytes of a multi-byte UTF-8 character are all 0x80
  // or above and cannot look like a Latin digit.
  for (char ch : s) {
    if (ch >= '0' && ch <= '9') AppendUtf8(out, kBengaliZero + static_cast<char32_t>(ch - '0'));
    else out.push_back(ch);
  }
  return out;
}

std::string ToLatinDigits(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t n = 0;
    char32_t c = DecodeAt(s, i, n);
    if (c >= kBengaliZero && c <= kBengaliZero + 9) out.push_back(static_cast<char>('0' + (c - kBengaliZero)));
    else out.append(s.substr(i, n));
    i += n;
  }
  return out;
}

std::string GroupDigits(int64_t value) {
  // Built from the unsigned magnitude, so the most negative value has one too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string out;
  size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    size_t left = n - i;  // digits from here to the end
    // A comma goes in where 3, 5, 7 and so on digits remain. For 1250000 that is before the third
    // digit (5 left) and the fifth (3 left), giving 12,50,000.
    if (i > 0 && (left == 3 || (left > 3 && (left - 3) % 2 == 0))) out.push_back(',');
    out.push_back(digits[i]);
  }
  return value < 0 ? "-" + out : out;
}

bool ParseWholeNumber(std::string_view text, int64_t& value) {
  std::string_view digits = text;
  bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  // Eighteen digits always fit in int64_t, so the sum below cannot overflow.
  if (digits.empty() || digits.size() > 18) return false;
  if (digits.size() > 1 && digits.front() == '0') return false;
  int64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  // "-0" is refused so that zero has one spelling. `value` is written only on success.
  if (negative && v == 0) return false;
  value = negative ? -v : v;
  return true;
}

}  // namespace khela
