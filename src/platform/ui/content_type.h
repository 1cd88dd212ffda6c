#pragma once
// What an input field accepts, one typed character at a time, and how it shows it.
// Characters are Unicode code points; text is UTF-8.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace khela {

enum class ContentType {
  Standard,       // anything printable on one line
  IntegerNumber,  // digits, a minus sign only first
  DecimalNumber,  // digits, one '.', a minus sign only first
  Alphanumeric,   // ASCII letters and digits
  Name,           // letters, spaces, apostrophes and hyphens; each word starts upper-case
  EmailAddress,   // ASCII letters, digits and the address punctuation, at most one '@'
  Password,       // anything printable, shown as bullets
  Pin,            // digits, shown as bullets
};

// The character to add at the end of `current`, or 0 when the type refuses it.
// (Name turns a word's first letter upper-case. Every type but Name and Password takes
// a Bengali digit as its Latin digit, so phone numbers and codes are kept and sent in
// Latin digits whichever the player typed.)
char32_t FilterChar(ContentType type, std::u32string_view current, char32_t c);
// Runs `text` through FilterChar one character at a time, up to `limit` characters
// (0: no limit).
std::u32string FilterText(ContentType type, std::u32string_view text, int limit);
bool IsMasked(ContentType type);

// UTF-8 <-> code points. Malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view text);

inline constexpr std::string_view kBullet = "\xE2\x80\xA2";  // U+2022

}  // namespace khela
