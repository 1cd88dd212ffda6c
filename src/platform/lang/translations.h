#pragma once
// Translations: one language's table of texts, keyed by the English text the code
// shows. Read from a JSON object ("English": "translation", comments allowed).
//
// A key may hold placeholders: "{}" takes any text, "{n}" takes a whole number shown as
// an amount (grouped digits), "{=}" any text shown exactly as it is (a player's name). In
// the translation "{}", "{n}" and "{=}" take the captured parts in their order; "{1}",
// "{2}" name one by its place, for languages that order them differently. A "{}" or "{n}"
// part that has its own entry is translated too; digits become the language's digits
// when the table asks for them.
//
// Translate never fails: a text the table does not know comes back as it is, so a
// missing translation shows the English words.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace khela {

class Translations {
 public:
  Translations() = default;
  // False, with the reason, when the text is not a JSON object of strings.
  bool Parse(std::string_view json, std::string& error);

  // Digits in translated texts: Latin (as stored) or the language's own.
  bool nativeDigits = false;

  // The text for `english`: its entry; else the first placeholder key that fits it
  // (longest literal words first); else, for a text of only digits and signs, the
  // same with the language's digits (a lone whole number as a grouped amount); else
  // `english` unchanged. Trailing dots of a progress text ("Loading..") are kept
  // around a translated stem.
  std::string Translate(std::string_view english) const;
  // True when Translate finds an entry or a placeholder key for `english` (a text of
  // only digits and signs needs none).
  bool Covers(std::string_view english) const;

  // Of `english`, those the table does not cover, in order, without repeats.
  std::vector<std::string> Missing(const std::vector<std::string>& english) const;

  size_t size() const { return exact_.size() + patterns_.size(); }
  std::optional<std::string> Exact(std::string_view english) const;

 private:
  struct Pattern {
    std::string key;
    std::vector<std::string> literals;  // one more than placeholders
    std::vector<char> kinds;            // per placeholder: '}' "{}", 'n' "{n}", '=' "{=}"
    std::string value;
    size_t literalLength = 0;
  };
  bool Match(const Pattern& p, std::string_view text, std::vector<std::string>& parts) const;
  std::string Fill(const Pattern& p, const std::vector<std::string>& parts) const;
  std::string Part(std::string_view part, char kind) const;
  std::string Digits(std::string_view text) const;
  std::optional<std::string> Lookup(std::string_view english) const;

  std::map<std::string, std::string, std::less<>> exact_;
  std::vector<Pattern> patterns_;
};

// True when `text` holds no letters (only digits, spaces, punctuation and signs).
bool IsDigitsAndSigns(std::string_view text);

}  // namespace khela
