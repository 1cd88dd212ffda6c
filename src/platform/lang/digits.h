#pragma once
// Digits for the reader's language. What is stored and sent always uses the Latin
// digits 0-9; Bengali digits (U+09E6..U+09EF) exist only on screen and as typed input.
#include <cstdint>
#include <string>
#include <string_view>

namespace khela {

// The Latin digit for a Bengali or Latin digit code point; 0 for anything else.
char32_t LatinDigitOf(char32_t c);

// Every Latin digit of `utf8` turned into its Bengali digit; everything else unchanged.
std::string ToBengaliDigits(std::string_view utf8);
// Every Bengali digit of `utf8` turned into its Latin digit; everything else unchanged.
std::string ToLatinDigits(std::string_view utf8);

// A whole number with its digits grouped the way Bangladesh writes them: the last three
// digits, then pairs ("1,250", "12,50,000", "-3,00,000").
std::string GroupDigits(int64_t value);
// True when `text` is an optional minus sign and then only Latin digits (no leading
// zero unless it is "0"), the form GroupDigits can take back; `value` gets the number.
bool ParseWholeNumber(std::string_view text, int64_t& value);

}  // namespace khela
