#include "platform/sdl/text_layout.h"

#include <gtest/gtest.h>

namespace khela {
namespace {

// Every byte is 10 px wide, so widths are easy to reason about.
float Mono(std::string_view s) { return 10.0f * static_cast<float>(s.size()); }

std::vector<std::string> Texts(const std::vector<TextLine>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.text);
  return out;
}

TEST(BreakLines, WrapsAtWordsAndBreaksOverlongWords) {
  struct Case {
    const char* text;
    float width;
    bool wrap;
    std::vector<std::string> lines;
  } cases[] = {
      {"Hello, world", 200, true, {"Hello, world"}},
      {"Hello, world", 70, true, {"Hello,", "world"}},        // break at the space, dropped
      {"one two three", 70, true, {"one two", "three"}},     // "one two" is exactly 70
      {"a  b", 10, true, {"a", "b"}},  // spaces at a break vanish
      {"abcdefgh", 30, true, {"abc", "def", "gh"}},          // no space: break by characters
      {"ab abcdefgh", 30, true, {"ab", "abc", "def", "gh"}},
      {"  abcdef", 30, true, {"abc", "def"}},                // no empty line before a long word
      {"  ab", 50, true, {"  ab"}},                          // indentation that fits is kept
      {"line1\nline2", 500, true, {"line1", "line2"}},
      {"a\n\nb", 500, true, {"a", "", "b"}},                 // an empty line keeps its place
      {"no wrap here at all", 30, false, {"no wrap here at all"}},
      {"x\ny", 5, false, {"x", "y"}},                        // newlines break even unwrapped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto lines = BreakLines(c.text, c.width, c.wrap, Mono);
    EXPECT_EQ(Texts(lines), c.lines);
    for (const auto& l : lines) {
      EXPECT_FLOAT_EQ(l.width, Mono(l.text));
      if (c.wrap) {
        EXPECT_LE(l.width, c.width);
      }
    }
  }
}

TEST(BreakLines, NeverSplitsAUtf8Character) {
  // "ক" and "খ" are three bytes each (30 px here); a 40 px line fits one of them.
  auto lines = BreakLines("কখগ", 40, true, Mono);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "ক");
  EXPECT_EQ(lines[1].text, "খ");
  EXPECT_EQ(lines[2].text, "গ");
}

// Bengali: an overlong word breaks between clusters only, and words wrap at spaces.
TEST(BreakLines, NeverBreaksInsideABengaliCluster) {
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  } cases[] = {
      // "ক্ষ" (9 bytes, 90 px) is one conjunct: a 40 px line still takes it whole.
      {"ক্ষমা", 40, {"ক্ষ", "মা"}},
      // "খে" and "লা" (60 px each): the vowel sign never starts a line of its own.
      {"খেলা", 70, {"খে", "লা"}},
      {"খেলা", 120, {"খেলা"}},
      {"স্ত্রী", 30, {"স্ত্রী"}},
      {"খেলা কয়েন", 160, {"খেলা", "কয়েন"}},
      {"আমার কয়েন ১২৫০", 170, {"আমার", "কয়েন", "১২৫০"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Texts(BreakLines(c.text, c.width, true, Mono)), c.lines);
  }
}

TEST(PlaceLines, AlignsInsideTheRectangle) {
  Rect r{{100, 200}, {300, 100}};  // top-left at (100, 200), 300 x 100
  struct Case {
    TextAlign align;
    TextVAlign valign;
    Vec2 first, second;
  } cases[] = {
      {TextAlign::Left, TextVAlign::Top, {100, 200}, {100, 220}},
      {TextAlign::Center, TextVAlign::Middle, {200, 230}, {150, 250}},
      {TextAlign::Right, TextVAlign::Bottom, {300, 260}, {200, 280}},
  };
  for (const auto& c : cases) {
    std::vector<TextLine> lines = {{"ab", 100, {}}, {"abcd", 200, {}}};
    PlaceLines(lines, r, 20, c.align, c.valign);
    EXPECT_EQ(lines[0].topLeft, c.first);
    EXPECT_EQ(lines[1].topLeft, c.second);
  }
}

}  // namespace
}  // namespace khela
