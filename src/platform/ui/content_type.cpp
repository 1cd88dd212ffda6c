/*
 * Decides which typed characters a field keeps, and converts between UTF-8 and code points.
 * FilterChar judges one character against the text accepted so far, and FilterText feeds it a
 * whole string by passing its own growing output as that text. Zero means refusal, so it is never
 * appended. The decoder replaces malformed input and carries on, so it cannot fail.
 */
#include "platform/ui/content_type.h"

#include "platform/lang/digits.h"

namespace khela {
namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
// Leaves out the control characters: those below 0x20, 0x7F, and 0x80 to 0x9F.
bool IsPrintable(char32_t c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0); }

bool IsEmailChar(char32_t c) {
  if (IsAsciiLetter(c) || IsDigit(c)) return true;
  for (char32_t p : std::u32string_view(U"!#$%&'*+-/=?^_`{|}~.@"))
    if (c == p) return true;
  return false;
}

}  // namespace

bool IsMasked(ContentType type) { return type == ContentType::Password || type == ContentType::Pin; }

char32_t FilterChar(ContentType type, std::u32string_view cur, char32_t c) {
  // Bengali digits are typed as well as Latin ones; what the field keeps (and sends)
  // is the Latin digit.
  // (Names and passwords keep exactly what was typed.)
  if (type != ContentType::Password && type != ContentType::Name)
    if (char32_t latin = LatinDigitOf(c)) c = latin;
  switch (type) {
    case ContentType::Standard:
    case ContentType::Password:
      return IsPrintable(c) ? c : 0;
    case ContentType::IntegerNumber:
      if (IsDigit(c)) return c;
      // A minus is accepted only while nothing has been kept yet, so "1-2" filters to "12".
      return (c == U'-' && cur.empty()) ? c : 0;
    case ContentType::DecimalNumber:
      if (IsDigit(c)) return c;
      if (c == U'-' && cur.empty()) return c;
      return (c == U'.' && cur.find(U'.') == std::u32string_view::npos) ? c : 0;
    case ContentType::Pin:
      return IsDigit(c) ? c : 0;
    case ContentType::Alphanumeric:
      return (IsAsciiLetter(c) || IsDigit(c)) ? c : 0;
    case ContentType::EmailAddress:
      if (!IsEmailChar(c)) return 0;
      return (c == U'@' && cur.find(U'@') != std::u32string_view::npos) ? 0 : c;
    case ContentType::Name: {
      // An apostrophe does not start a word: "anna-lee" becomes "Anna-Lee", but "o'neil" becomes
      // "O'neil".
      bool wordStart = cur.empty() || cur.back() == U' ' || cur.back() == U'-';
      // Separators can't come first, though repeated ones later are kept.
      if (c == U' ' || c == U'-' || c == U'\'') return cur.empty() ? 0 : c;
      if (IsAsciiLetter(c)) {
        if (wordStart && c >= U'a' && c <= U'z') return c - U'a' + U'A';
        return c;
      }
      return (c >= 0xC0 && IsPrintable(c)) ? c : 0;  // letters beyond ASCII
    }
  }
  return 0;
}

std::u32string FilterText(ContentType type, std::u32string_view text, int limit) {
  std::u32string out;
  for (char32_t c : text) {
    // The limit counts code points that were kept, so refused characters don't use it up.
    if (limit > 0 && static_cast<int>(out.size()) >= limit) break;
    if (char32_t k = FilterChar(type, out, c)) out.push_back(k);
  }
  return out;
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    // The lead byte's high bits tell how many bytes follow. A stray continuation byte, or 0xF8 and
    // above, gives 0 and is treated as malformed.
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
    // The last byte of the sequence must lie inside the text; this also guards the reads in the
    // loop.
    bool ok = extra > 0 && i + static_cast<size_t>(extra) < s.size();
    // Keeps the lead byte's payload bits, then each following byte adds six. For E2 80 A2: 2, then
    // 0x80, then 0x80 * 64 + 0x22 = 0x2022.
    char32_t cp = b & (0x3F >> extra);
    for (int k = 1; ok && k <= extra; ++k) {
      unsigned char n = static_cast<unsigned char>(s[i + k]);
      if ((n & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (n & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      // Skips a single byte, so a valid character right after a broken one is still found. A
      // cut-off E2 80 at the end gives two U+FFFD.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // Four bits, then six, then six: U+2022 becomes E2 80 A2.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace khela
