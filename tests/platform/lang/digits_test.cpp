/*
 * Runs tables of samples through digit conversion, grouping and number parsing. Latin digits are
 * the stored form and Bengali ones the shown form, so the conversions must undo each other and
 * leave other characters untouched.
 */
#include "platform/lang/digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace khela {
namespace {

TEST(Digits, ConvertBothWaysAndLeaveTheRestAlone) {
  struct Case {
    const char* latin;
    const char* bengali;
  } cases[] = {
      {"0123456789", "০১২৩৪৫৬৭৮৯"},
      {"৳ 1,250", "৳ ১,২৫০"},
      {"Coins: 50", "Coins: ৫০"},
      {"01712-345678", "০১৭১২-৩৪৫৬৭৮"},
      {"no digits", "no digits"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.latin);
    EXPECT_EQ(ToBengaliDigits(c.latin), c.bengali);
    EXPECT_EQ(ToLatinDigits(c.bengali), c.latin);
    EXPECT_EQ(ToLatinDigits(c.latin), c.latin);  // already stored form
  }
  EXPECT_EQ(ToLatinDigits("খেলা ১২"), "খেলা 12");  // Bengali letters stay
}

TEST(Digits, LatinDigitOfEachForm) {
  EXPECT_EQ(LatinDigitOf(U'7'), U'7');
  // The Bengali digits fill U+09E6 to U+09EF in order, so 0x09ED - 0x09E6 = 7. A result of 0 means
  // "not a digit" and differs from the character U'0'.
  EXPECT_EQ(LatinDigitOf(0x09ED), U'7');
  EXPECT_EQ(LatinDigitOf(0x09E6), U'0');
  EXPECT_EQ(LatinDigitOf(0x09EF), U'9');
  EXPECT_EQ(LatinDigitOf(0x09F0), 0u);  // a letter next to the digits
  EXPECT_EQ(LatinDigitOf(U'a'), 0u);
}

TEST(Digits, GroupsTheLastThreeThenPairs) {
  struct Case {
    int64_t value;
    const char* grouped;
  } cases[] = {
      {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {1250, "1,250"}, {12500, "12,500"},
      {125000, "1,25,000"}, {1250000, "12,50,000"}, {-3000, "-3,000"}, {-125000, "-1,25,000"},
      {std::numeric_limits<int64_t>::min(), "-92,23,37,20,36,85,47,75,808"},
  };
  // From the right, 1250000 splits into 000, 50 and 12. The smallest int64_t has no positive
  // counterpart, so simply negating it would overflow.
  for (const auto& c : cases) EXPECT_EQ(GroupDigits(c.value), c.grouped) << c.value;
}

TEST(Digits, ParsesOnlyPlainWholeNumbers) {
  // Leading zeros and "-0" are refused, which leaves one accepted spelling per value. The 19-digit
  // text is refused although it would fit in int64_t.
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  } cases[] = {
      {"0", true, 0}, {"1250", true, 1250}, {"-40", true, -40}, {"", false, 0}, {"-", false, 0},
      {"012", false, 0}, {"1,250", false, 0}, {"12a", false, 0}, {"-0", false, 0}, {"১২", false, 0},
      {"1234567890123456789", false, 0},
  };
  for (const auto& c : cases) {
    // No row expects -999, so a parser that reports success without writing a value is caught.
    int64_t v = -999;
    EXPECT_EQ(ParseWholeNumber(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace khela
