/*
 * Decodes UTF-8 and uses the code points to cut text into runs of one script and into grapheme
 * clusters. DecodeAt is the base of both: it reports at least one byte of length even for
 * malformed input, so the loops built on it move forward and end. Runs and clusters are byte
 * ranges that follow one another without gaps. Nothing is kept between calls.
 */
#include "platform/lang/script_runs.h"

namespace khela {
namespace {

constexpr char32_t kVirama = 0x09CD;
constexpr char32_t kZwnj = 0x200C, kZwj = 0x200D;

bool InBengaliBlock(char32_t c) { return c >= 0x0980 && c <= 0x09FF; }

bool IsBengaliConsonant(char32_t c) {
  return (c >= 0x0995 && c <= 0x09B9) || c == 0x09CE || c == 0x09DC || c == 0x09DD || c == 0x09DF || c == 0x09F0 ||
         c == 0x09F1;
}

// Marks drawn on, over, under or around the character before them.
bool IsBengaliMark(char32_t c) {
  return (c >= 0x0981 && c <= 0x0983) || c == 0x09BC || (c >= 0x09BE && c <= 0x09C4) || c == 0x09C7 || c == 0x09C8 ||
         (c >= 0x09CB && c <= 0x09CD) || c == 0x09D7 || c == 0x09E2 || c == 0x09E3 || c == 0x09FE;
}

// Characters that never start a cluster of their own.
bool IsExtend(char32_t c) {
  return IsBengaliMark(c) || (c >= 0x0300 && c <= 0x036F) || c == kZwnj || c == kZwj || (c >= 0xFE00 && c <= 0xFE0F);
}

bool IsSpace(char32_t c) { return c == ' ' || c == 0x00A0 || c == '\t'; }

}  // namespace

char32_t DecodeAt(std::string_view s, size_t pos, size_t& length) {
  // Set up front so that the error returns below consume one byte, letting the caller resume at
  // the next. `pos` must be inside the text.
  length = 1;
  unsigned char b = static_cast<unsigned char>(s[pos]);
  if (b < 0x80) return b;
  size_t extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
  // No valid lead byte, or the sequence runs past the end of the text.
  if (extra == 0 || pos + extra >= s.size()) return 0xFFFD;
  // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3
  // following bytes.
  char32_t cp = b & (0x3F >> extra);
  for (size_t k = 1; k <= extra; ++k) {
    unsigned char n = static_cast<unsigned char>(s[pos + k]);
    if ((n & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (n & 0x3F);
  }
  static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, surrogates and values beyond Unicode. C0 80 would give 0, below the
  // two-byte minimum of 0x80.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  length = extra + 1;
  return cp;
}

Script ScriptOf(char32_t c) {
  // Tested before IsExtend, so Bengali vowel signs count as Bengali, while general combining marks
  // and joiners reach the Common return below.
  if (InBengaliBlock(c) || c == 0x0964 || c == 0x0965) return Script::Bengali;
  if (c < 0x80) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter ? Script::Latin : Script::Common;
  }
  if (IsExtend(c)) return Script::Common;
  if (c < 0xC0 || c == 0xD7 || c == 0xF7) return Script::Common;  // Latin-1 signs
  if ((c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) || c == 0xFFFD) return Script::Common;
  return Script::Latin;
}

std::vector<ScriptRun> SplitScriptRuns(std::string_view s, const std::function<bool(char32_t)>& bengaliHas) {
  std::vector<ScriptRun> runs;
  size_t i = 0;
  while (i < s.size()) {
    size_t n = 0;
    char32_t c = DecodeAt(s, i, n);
    Script script = ScriptOf(c);
    // A joined character does not change the run's script. In "ab 12" the space stays with "ab"
    // and the digits start a Common run; a leading space starts a run of its own.
    bool joins = !runs.empty() && (IsExtend(c) || IsSpace(c) || runs.back().script == script);
    if (!joins && !runs.empty() && script == Script::Common && runs.back().script == Script::Bengali && bengaliHas)
      joins = bengaliHas(c);
    if (joins) {
      runs.back().end = i + n;
    } else {
      runs.push_back({script, i, i + n});
    }
    i += n;
  }
  return runs;
}

size_t ClusterEnd(std::string_view s, size_t pos) {
  if (pos >= s.size()) return s.size();
  size_t n = 0;
  char32_t base = DecodeAt(s, pos, n);
  size_t end = pos + n;
  if (base == '\r') {
    if (end < s.size() && s[end] == '\n') ++end;
    return end;
  }
  if (base == 0xFFFD || base == '\n') return end;
  // Tracks a consonant followed by a virama (and maybe a joiner): the next consonant
  // joins it in a conjunct.
  bool consonant = IsBengaliConsonant(base);
  bool linked = false;
  while (end < s.size()) {
    char32_t c = DecodeAt(s, end, n);
    // A length of 1 marks a malformed byte; U+FFFD properly encoded in the text has length 3.
    if (c == 0xFFFD && n == 1) break;
    if (IsExtend(c)) {
      // A virama links only after a consonant. ZWNJ breaks the link, ZWJ and the nukta (U+09BC)
      // leave it, and other marks end the chance of a conjunct.
      if (c == kVirama) linked = consonant;
      else if (c == kZwnj) linked = false;
      else if (c != kZwj && c != 0x09BC) linked = false, consonant = false;
      end += n;
      continue;
    }
    // U+0995 U+09CD U+09B7 passes here at the third code point, so its nine bytes form one
    // cluster. The new consonant can link onward through another virama.
    if (linked && IsBengaliConsonant(c)) {
      linked = false;
      consonant = true;
      end += n;
      continue;
    }
    break;
  }
  return end;
}

std::vector<size_t> ClusterBoundaries(std::string_view s) {
  // Empty text gives just {0}; "a\r\nb" gives 0, 1, 3, 4.
  std::vector<size_t> out{0};
  for (size_t i = 0; i < s.size();) {
    i = ClusterEnd(s, i);
    out.push_back(i);
  }
  return out;
}

}  // namespace khela
