#pragma once
// Language: the language the player reads the app in, one per engine
// (engine.Get<Language>()). English is the default and shows every text exactly as the
// code writes it; Bangla shows each text through its table (lang/bn.json, built into the
// program), falling back to the English words for a text the table does not have.
//
// Texts are translated where they are painted, so a change applies to every screen at
// once. The choice is kept in the stored settings (Settings::kLanguageKey), which
// sign-out leaves in place.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/event.h"
#include "platform/lang/translations.h"

namespace khela {

class Engine;

enum class LanguageId { English, Bangla };

// "en" / "bn"; nullopt for anything else.
std::optional<LanguageId> ParseLanguageId(std::string_view code);
const char* LanguageCode(LanguageId id);
// The language's own name for itself, as a switch shows it ("English", "বাংলা").
const char* LanguageName(LanguageId id);

// The built-in table of a language (empty for English). Parsed once.
const Translations& BuiltInTable(LanguageId id);
// The built-in table's JSON text, for the check that lists missing texts.
std::string_view BuiltInTableText(LanguageId id);

class Language {
 public:
  explicit Language(Engine& engine) : engine_(engine) {}

  LanguageId current() const { return current_; }
  // Switches and keeps the choice in the stored settings. Raises `changed` when the
  // language is a different one.
  void Set(LanguageId id);
  // Switches for this run only (a command-line choice), keeping nothing.
  void Use(LanguageId id);
  // Reads the kept choice from the stored settings (English when none is kept).
  void Restore();

  // What the player reads for `english` in the current language. English returns it as
  // it is; results are cached, so calling this every frame costs one lookup.
  const std::string& Localize(const std::string& english);
  // A whole number for display: grouped digits of the language in Bangla ("১,২৫০"),
  // the plain number in English ("1250").
  std::string Amount(int64_t value) const;
  // Typed or shown text back to what is stored and sent: Latin digits.
  static std::string Stored(std::string_view shown);

  Event<LanguageId> changed;

 private:
  Engine& engine_;
  LanguageId current_ = LanguageId::English;
  std::unordered_map<std::string, std::string> cache_;
};

}  // namespace khela
