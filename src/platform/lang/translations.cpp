/*
 * Translates English texts through a JSON table whose keys are whole texts or patterns with
 * placeholders. Parse sorts entries into an exact map and a pattern list ordered by how much
 * literal text they hold. Lookup tries the exact text, then the text without trailing dots, then
 * the patterns, where Match cuts out the variable parts and Fill puts them, translated in turn,
 * into the value. Translate adds a fallback for numbers and finally the English itself, so it
 * returns a text even when the table has no entry.
 */
#include "platform/lang/translations.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/lang/digits.h"
#include "platform/lang/script_runs.h"

namespace khela {
namespace {

// Values name parts by a single digit, {1} to {9}, so a tenth part could not be addressed.
constexpr size_t kMaxPlaceholders = 9;

// Splits a key at its placeholders. False when it has none.
bool SplitKey(std::string_view key, std::vector<std::string>& literals, std::vector<char>& kinds) {
  // Starts with one literal and adds one per placeholder, so there is one more literal than kinds.
  // "{} of {n}" gives "", " of ", "" and the kinds '}' and 'n'.
  literals.assign(1, std::string());
  kinds.clear();
  for (size_t i = 0; i < key.size();) {
    if (key.compare(i, 2, "{}") == 0 || key.compare(i, 3, "{n}") == 0 || key.compare(i, 3, "{=}") == 0) {
      char kind = key[i + 1] == '}' ? '}' : key[i + 1];
      kinds.push_back(kind);
      literals.emplace_back();
      i += kind == '}' ? 2 : 3;
    } else {
      literals.back().push_back(key[i]);
      ++i;
    }
  }
  return !kinds.empty();
}

}  // namespace

bool IsDigitsAndSigns(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    size_t n = 0;
    char32_t c = DecodeAt(text, i, n);
    // Bengali digits need the first test, since ScriptOf reports them as Bengali. Empty text
    // passes.
    if (LatinDigitOf(c) == 0 && ScriptOf(c) != Script::Common) return false;
    i += n;
  }
  return true;
}

bool Translations::Parse(std::string_view json, std::string& error) {
  // Earlier entries go first, even if this parse then fails. A failure partway leaves the entries
  // read so far, with the patterns still unsorted.
  exact_.clear();
  patterns_.clear();
  // Exceptions are off, so malformed JSON comes back as a discarded value; comments in the table
  // are accepted.
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false, true);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "the table is not a JSON object";
    return false;
  }
  for (const auto& [key, value] : doc.items()) {
    if (!value.is_string()) {
      error = "the entry \"" + key + "\" is not a string";
      return false;
    }
    Pattern p;
    if (!SplitKey(key, p.literals, p.kinds)) {
      exact_[key] = value.get<std::string>();
      continue;
    }
    if (p.kinds.size() > kMaxPlaceholders) {
      error = "the entry \"" + key + "\" has more than 9 placeholders";
      return false;
    }
    p.key = key;
    p.value = value.get<std::string>();
    for (const auto& l : p.literals) p.literalLength += l.size();
    patterns_.push_back(std::move(p));
  }
  // The most specific key wins: more literal words first, then the key's order.
  std::stable_sort(patterns_.begin(), patterns_.end(),
                   [](const Pattern& a, const Pattern& b) { return a.literalLength > b.literalLength; });
  return true;
}

std::optional<std::string> Translations::Exact(std::string_view english) const {
  if (auto it = exact_.find(english); it != exact_.end()) return it->second;
  return std::nullopt;
}

bool Translations::Match(const Pattern& p, std::string_view text, std::vector<std::string>& parts) const {
  parts.clear();
  const std::string& first = p.literals.front();
  const std::string& last = p.literals.back();
  // The length check also keeps the first and last literals from overlapping in the text, and the
  // subtraction below from wrapping.
  if (text.size() < p.literalLength || text.compare(0, first.size(), first) != 0) return false;
  if (text.compare(text.size() - last.size(), last.size(), last) != 0) return false;
  size_t pos = first.size();
  const size_t stop = text.size() - last.size();
  for (size_t k = 1; k < p.literals.size(); ++k) {
    const std::string& lit = p.literals[k];
    size_t at;
    if (k + 1 == p.literals.size()) {
      // The last literal is pinned to the end of the text, so the last placeholder takes all that
      // remains before it.
      at = stop;
    } else {
      // A placeholder takes at least one byte; the literal after it is found leftmost.
      if (pos + 1 > stop) return false;
      // For "{} of {n}" and "3 of 10", " of " is found at 1, giving "3"; the rest gives "10". An
      // empty literal between two adjacent placeholders leaves the earlier one a single byte.
      at = lit.empty() ? pos + 1 : text.find(lit, pos + 1);
      if (at == std::string_view::npos || at + lit.size() > stop) return false;
    }
    if (at <= pos) return false;
    parts.emplace_back(text.substr(pos, at - pos));
    pos = at + lit.size();
  }
  return true;
}

std::string Translations::Digits(std::string_view text) const {
  return nativeDigits ? ToBengaliDigits(text) : std::string(text);
}

std::string Translations::Part(std::string_view part, char kind) const {
  // The order matters: {=} parts stay verbatim even if the table has them, and a table entry wins
  // over number formatting. Only exact entries are tried, so patterns do not nest.
  if (kind == '=') return std::string(part);
  if (auto t = Exact(part)) return *t;
  int64_t v = 0;
  // With native digits, "1250" is grouped as 1,250 under {n} but stays ungrouped under {}. "007"
  // is refused by ParseWholeNumber and keeps its zeros.
  if (kind == 'n' && ParseWholeNumber(part, v)) return Digits(GroupDigits(v));
  if (IsDigitsAndSigns(part)) return Digits(part);
  return std::string(part);
}

std::string Translations::Fill(const Pattern& p, const std::vector<std::string>& parts) const {
  std::string out;
  size_t next = 0;
  const std::string& v = p.value;
  for (size_t i = 0; i < v.size();) {
    // Starts out of range, and `skip` stays 0 unless a placeholder is recognised; other braces are
    // copied as text.
    size_t index = parts.size();
    size_t skip = 0;
    if (v.compare(i, 2, "{}") == 0) {
      index = next++, skip = 2;
    } else if (v.compare(i, 3, "{n}") == 0 || v.compare(i, 3, "{=}") == 0) {
      index = next++, skip = 3;
    } else if (i + 2 < v.size() && v[i] == '{' && v[i + 1] >= '1' && v[i + 1] <= '9' && v[i + 2] == '}') {
      // Lets a translation reorder or repeat parts. It does not advance `next`, which counts only
      // the unnumbered placeholders.
      index = static_cast<size_t>(v[i + 1] - '1'), skip = 3;
    }
    if (skip == 0) {
      out.push_back(v[i++]);
      continue;
    }
    // The kind comes from the key, not from the marker in the value. A number beyond the parts
    // adds nothing to the output.
    if (index < parts.size()) out += Part(parts[index], p.kinds[index]);
    i += skip;
  }
  return out;
}

std::optional<std::string> Translations::Lookup(std::string_view english) const {
  if (auto t = Exact(english)) return t;
  // A progress text with its animated dots: the stem's entry, the same dots.
  size_t dots = 0;
  while (dots < 3 && dots < english.size() && english[english.size() - 1 - dots] == '.') ++dots;
  // Removes as few dots as possible. "Loading..." with only "Loading" in the table matches at d =
  // 3 and gets its three dots back.
  for (size_t d = 1; d <= dots; ++d)
    if (auto t = Exact(english.substr(0, english.size() - d))) return *t + std::string(d, '.');
  std::vector<std::string> parts;
  // The list is sorted most specific first, so the first match is the one to use.
  for (const Pattern& p : patterns_)
    if (Match(p, english, parts)) return Fill(p, parts);
  return std::nullopt;
}

std::string Translations::Translate(std::string_view english) const {
  if (auto t = Lookup(english)) return *t;
  // A bare number needs no entry: it is treated as an {n} part.
  if (IsDigitsAndSigns(english)) return Part(english, 'n');
  return std::string(english);
}

bool Translations::Covers(std::string_view english) const {
  // Follows the same routes as Translate, so a text counts as missing only when it would be shown
  // in English.
  return english.empty() || IsDigitsAndSigns(english) || Lookup(english).has_value();
}

std::vector<std::string> Translations::Missing(const std::vector<std::string>& english) const {
  std::vector<std::string> out;
  // Keeps a repeated text from being listed twice; the result stays in the order of the input.
  std::set<std::string, std::less<>> seen;
  for (const auto& e : english)
    if (!Covers(e) && seen.insert(e).second) out.push_back(e);
  return out;
}

}  // namespace khela
