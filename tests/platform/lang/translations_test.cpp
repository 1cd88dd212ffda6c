#include "platform/lang/translations.h"

#include <gtest/gtest.h>

#include "platform/lang/language.h"

namespace khela {
namespace {

constexpr const char* kTable = R"({
  // comments are allowed
  "Sign in": "সাইন ইন",
  "Blue": "নীল",
  "Loading Menu": "মেনু খুলছে",
  "{} threw {}": "{} ফেলেছে {}",
  "Enter the code sent to {}": "{} নম্বরে পাঠানো কোডটি লিখুন",
  "{n} BDT.": "৳ {n}",
  "{} wins!": "{} জিতেছে!",
  "Blue wins!": "নীলের জয়!",
  "{} of {}": "{2}-এর {1}",
  "Coins: {n}": "কয়েন: {n}",
  "Player Name: {=}": "খেলোয়াড়ের নাম: {=}"
})";

Translations Table(bool native = true) {
  Translations t;
  std::string error;
  EXPECT_TRUE(t.Parse(kTable, error)) << error;
  t.nativeDigits = native;
  return t;
}

TEST(Translations, TranslatesEntriesPatternsAndNumbers) {
  Translations t = Table();
  struct Case {
    const char* english;
    const char* shown;
  } cases[] = {
      {"Sign in", "সাইন ইন"},
      {"Sign in ", "Sign in "},                           // not the same text: English stays
      {"Loading Menu..", "মেনু খুলছে.."},                  // progress dots around a known stem
      {"Red threw 4", "Red ফেলেছে ৪"},                    // a part without an entry stays English
      {"Blue threw 6", "নীল ফেলেছে ৬"},                   // a part with an entry is translated
      {"Enter the code sent to +8801712345678", "+৮৮০১৭১২৩৪৫৬৭৮ নম্বরে পাঠানো কোডটি লিখুন"},  // no grouping
      {"1250 BDT.", "৳ ১,২৫০"},                           // an amount is grouped
      {"125000 BDT.", "৳ ১,২৫,০০০"},
      {"Blue wins!", "নীলের জয়!"},                         // an entry beats a pattern
      {"Green wins!", "Green জিতেছে!"},
      {"cats of Dhaka", "Dhaka-এর cats"},                  // parts by place
      {"Coins: 15", "কয়েন: ১৫"},
      {"Coins: Rafi", "কয়েন: Rafi"},                       // not a number: kept as it is
      {"1250", "১,২৫০"},                                  // a lone number is an amount
      {"0 %", "০ %"},                                     // digits and signs only
      {"Rafi2", "Rafi2"},                                 // a name keeps its digits
      {"Player Name: Blue", "খেলোয়াড়ের নাম: Blue"},         // a part shown as it is, entry or not
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(t.Translate(c.english), c.shown) << c.english;
}

TEST(Translations, LatinDigitsWhenTheTableAsksForThem) {
  Translations t = Table(false);
  EXPECT_EQ(t.Translate("1250 BDT."), "৳ 1,250");
  EXPECT_EQ(t.Translate("Blue threw 6"), "নীল ফেলেছে 6");
}

TEST(Translations, ListsWhatIsMissingOnce) {
  Translations t = Table();
  std::vector<std::string> shown = {"Sign in", "Quit", "Blue threw 3", "42", "Quit", "", "Skip", "Loading Menu."};
  EXPECT_EQ(t.Missing(shown), (std::vector<std::string>{"Quit", "Skip"}));
  EXPECT_TRUE(t.Covers("Yellow threw 1"));
  EXPECT_FALSE(t.Covers("Yellow threw"));  // a placeholder takes at least one character
}

TEST(Translations, RefusesTablesThatAreNotTextToText) {
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {"[\"a\"]", "not a JSON object"},
      {"{\"a\": 1}", "\"a\" is not a string"},
      {"{\"a\": \"b\",}", "not a JSON object"},
      {"{\"{}{}{}{}{}{}{}{}{}{}\": \"x\"}", "more than 9 placeholders"},
  };
  for (const auto& c : cases) {
    Translations t;
    std::string error;
    EXPECT_FALSE(t.Parse(c.json, error)) << c.json;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(BuiltInTable, ParsesAndHasTheWordsTheScreensShow) {
  std::string error;
  Translations bn;
  ASSERT_TRUE(bn.Parse(BuiltInTableText(LanguageId::Bangla), error)) << error;
  const Translations& built = BuiltInTable(LanguageId::Bangla);
  EXPECT_EQ(built.size(), bn.size());
  EXPECT_EQ(built.Translate("Khela"), "খেলা");
  EXPECT_EQ(built.Translate("Coins"), "কয়েন");
  EXPECT_EQ(built.Translate("1250 BDT."), "৳ ১,২৫০");
  EXPECT_EQ(BuiltInTable(LanguageId::English).size(), 0u);
}

}  // namespace
}  // namespace khela
