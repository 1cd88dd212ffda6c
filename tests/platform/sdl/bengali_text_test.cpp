// Bengali text through the window's painter: shaped with its script set (vowel signs
// before their consonant, conjuncts joined), drawn beside Latin text on one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/media/image.h"
#include "platform/sdl/font_files.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/painter.h"

namespace khela {
namespace {

constexpr Color kBlack{0, 0, 0, 1};

class BengaliTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FontFiles files;
    std::string error;
    ASSERT_TRUE(FindFontFiles(DefaultFontDirs(), files, error)) << error;
    ASSERT_FALSE(files.bengali.empty()) << "no Bengali font: scripts/bootstrap installs fonts-noto-core";
    canvas_ = OffscreenPainter::Create(400, 120, error);
    ASSERT_TRUE(canvas_) << error;
  }
  Image Draw(const std::string& text, TextAlign align = TextAlign::Left) {
    DrawList list;
    list.clearColor = kBlack;
    list.Text(text, {{0, 0}, {400, 120}}, 60, Color::White(), align, TextVAlign::Middle, false);
    return canvas_->Paint(list);
  }
  static bool Ink(const Image& img, int x, int y) { return img.GetPixel(x, y).r > 0.5f; }
  // The first and one-past-last columns holding ink.
  static std::pair<int, int> InkSpan(const Image& img) {
    int lo = img.width(), hi = 0;
    for (int x = 0; x < img.width(); ++x)
      for (int y = 0; y < img.height(); ++y)
        if (Ink(img, x, y)) {
          lo = std::min(lo, x);
          hi = std::max(hi, x + 1);
        }
    return {lo, hi};
  }
  std::unique_ptr<OffscreenPainter> canvas_;
};

// Where `part`'s ink sits inside `whole`: the horizontal shift at which the most of
// part's ink pixels land on ink of whole.
int BestShift(const Image& part, const Image& whole, int maxShift) {
  int best = 0, bestHits = -1;
  for (int dx = 0; dx <= maxShift; ++dx) {
    int hits = 0;
    for (int y = 0; y < part.height(); ++y)
      for (int x = 0; x + dx < whole.width(); ++x)
        if (part.GetPixel(x, y).r > 0.5f && whole.GetPixel(x + dx, y).r > 0.5f) ++hits;
    if (hits > bestHits) bestHits = hits, best = dx;
  }
  return best;
}

TEST_F(BengaliTextTest, AVowelSignIsDrawnBeforeItsConsonant) {
  // কে is ka then the e-kar in memory; shaped, the e-kar stands to the left of ka,
  // so ka's shape is found shifted right by about the sign's width. Unshaped, ka would
  // stay at the left edge.
  for (const char* pair : {"কে", "খে", "য়ে"}) {
    SCOPED_TRACE(pair);
    std::string consonant(pair, std::string_view(pair).size() - 3);  // the sign is the last 3 bytes
    Image alone = Draw(consonant);
    Image withSign = Draw(pair);
    EXPECT_GE(BestShift(alone, withSign, 80), 12);
  }
}

TEST_F(BengaliTextTest, AConjunctIsOneNarrowerShape) {
  Painter& p = canvas_->painter();
  // Joined, ক্ষ is one glyph: narrower than ka and ssa side by side with a visible virama.
  float conjunct = p.MeasureWidth("ক্ষ", 60, false);
  float apart = p.MeasureWidth("ক", 60, false) + p.MeasureWidth("্", 60, false) + p.MeasureWidth("ষ", 60, false);
  EXPECT_GT(conjunct, 0);
  EXPECT_LT(conjunct, apart * 0.8f);
}

TEST_F(BengaliTextTest, MixedRunsAreMeasuredAndCentredAsOneLine) {
  Painter& p = canvas_->painter();
  float whole = p.MeasureWidth("খেলা Khela ৳ ১,২৫০", 60, false);
  float parts = p.MeasureWidth("খেলা ", 60, false) + p.MeasureWidth("Khela ", 60, false) + p.MeasureWidth("৳ ১,২৫০", 60, false);
  EXPECT_NEAR(whole, parts, 2.0f);
  EXPECT_GT(whole, p.MeasureWidth("Khela ", 60, false) * 1.5f);  // the Bengali runs have width: glyphs were found

  std::string text = "খেলা Khela";
  Image img = Draw(text, TextAlign::Center);
  auto [lo, hi] = InkSpan(img);
  ASSERT_LT(lo, hi) << "nothing drawn";
  // Centred as one line: the ink is as far from the left edge as from the right.
  EXPECT_NEAR(lo, 400 - hi, 8);
}

TEST_F(BengaliTextTest, LayoutsAreKeptBetweenFramesAndDroppedWhenUnused) {
  DrawList list;
  list.Text("আপনার কয়েন ১,২৫০", {{0, 0}, {200, 120}}, 30, Color::White(), TextAlign::Left, TextVAlign::Top, true);
  canvas_->Paint(list);
  size_t lines = canvas_->painter().cachedTextLines();
  EXPECT_GE(lines, 2u) << "wrapped into lines";
  EXPECT_EQ(canvas_->painter().cachedLayouts(), 1u);
  for (int i = 0; i < 5; ++i) canvas_->Paint(list);
  EXPECT_EQ(canvas_->painter().cachedLayouts(), 1u);
  EXPECT_EQ(canvas_->painter().cachedTextLines(), lines);
  DrawList empty;
  for (int i = 0; i < 130; ++i) canvas_->Paint(empty);
  EXPECT_EQ(canvas_->painter().cachedLayouts(), 0u);
  EXPECT_EQ(canvas_->painter().cachedTextLines(), 0u);
}

}  // namespace
}  // namespace khela
