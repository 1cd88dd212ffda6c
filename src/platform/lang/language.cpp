/*
 * Turns English texts and whole numbers into what the player reads in the current language. Set
 * and Restore both end in Use, which empties the cache before raising `changed`, so a listener
 * that calls Localize already gets the new language. Localize asks the built-in table only when
 * the cache has no entry.
 */
#include "platform/lang/language.h"

#include "platform/engine/engine.h"
#include "platform/lang/digits.h"
#include "platform/lang/table_data.h"
#include "platform/log/log.h"
#include "platform/storage/settings.h"

namespace khela {
namespace {

// Bounds the cache when texts keep changing (a countdown, a growing list).
constexpr size_t kMaxCached = 4096;

}  // namespace

std::optional<LanguageId> ParseLanguageId(std::string_view code) {
  if (code == "en") return LanguageId::English;
  if (code == "bn") return LanguageId::Bangla;
  return std::nullopt;
}

const char* LanguageCode(LanguageId id) { return id == LanguageId::Bangla ? "bn" : "en"; }

const char* LanguageName(LanguageId id) {
  return id == LanguageId::Bangla ? "\u09AC\u09BE\u0982\u09B2\u09BE" : "English";
}

std::string_view BuiltInTableText(LanguageId id) {
  if (id == LanguageId::Bangla) return kBanglaTable;
  return "{}";
}

// Both tables are local statics, built on the first call; a parse error is logged and the table is
// still returned.
const Translations& BuiltInTable(LanguageId id) {
  static const Translations english;
  static const Translations bangla = [] {
    Translations t;
    std::string error;
    if (!t.Parse(kBanglaTable, error)) Log::Error("Bangla table: " + error);
    t.nativeDigits = true;
    return t;
  }();
  return id == LanguageId::Bangla ? bangla : english;
}

void Language::Use(LanguageId id) {
  if (id == current_) return;
  current_ = id;
  cache_.clear();
  changed.Raise(id);
}

// Stores the code even when the language stays the same, so a choice made for this run by Use can
// still be kept.
void Language::Set(LanguageId id) {
  engine_.Get<Settings>().SetString(Settings::kLanguageKey, LanguageCode(id));
  Use(id);
}

void Language::Restore() {
  std::string code = engine_.Get<Settings>().GetString(Settings::kLanguageKey, "en");
  Use(ParseLanguageId(code).value_or(LanguageId::English));
}

// In English the result is the argument itself, so it lives only as long as the caller's string;
// otherwise it points into the cache and lasts until the cache is cleared.
const std::string& Language::Localize(const std::string& english) {
  if (current_ == LanguageId::English || english.empty()) return english;
  if (auto it = cache_.find(english); it != cache_.end()) return it->second;
  if (cache_.size() >= kMaxCached) cache_.clear();
  return cache_.emplace(english, BuiltInTable(current_).Translate(english)).first->second;
}

// In Bangla 1250 is first grouped to "1,250", then its digits are swapped and the comma stays.
std::string Language::Amount(int64_t value) const {
  if (current_ == LanguageId::English) return std::to_string(value);
  return ToBengaliDigits(GroupDigits(value));
}

std::string Language::Stored(std::string_view shown) { return ToLatinDigits(shown); }

}  // namespace khela
