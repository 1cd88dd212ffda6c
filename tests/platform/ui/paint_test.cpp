// What widgets put into the frame's draw list, in screen pixels.
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "platform/ui/canvas_group.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/input_field.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"
#include "platform/ui/text_metrics.h"
#include "ui_fixture.h"

namespace khela::test {
namespace {

// Half-size screen: every canvas unit is half a pixel.
class Paint : public UiTest {
 protected:
  Paint() : UiTest({540, 960}) {}
  // Rendering reads the widgets as they stand: no tick runs here, so a test can change a field and
  // render again at once.
  DrawList Render() {
    DrawList dl;
    engine.Render(dl);
    return dl;
  }
  // The corners start inverted, so the first vertex replaces both. A command with no vertices
  // would come back with a negative size.
  static Rect Bounds(const DrawCommand& c) {
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const DrawVertex& v : c.vertices) {
      lo = {std::min(lo.x, v.pos.x), std::min(lo.y, v.pos.y)};
      hi = {std::max(hi.x, v.pos.x), std::max(hi.y, v.pos.y)};
    }
    return {lo, hi - lo};
  }
};

TEST_F(Paint, FilledImagesShowTheirFilledPart) {
  // The box spans canvas y 910..1010; halved and flipped on the 960-pixel-high screen, its top is
  // 960 - 505 = 455.
  auto& bar = Add<ImageWidget>("Bar", {540, 960}, {400, 100});  // pixels: x 170..370, y 455..505
  bar.fillMethod = ImageWidget::FillMethod::Horizontal;
  bar.fillAmount = 0.25f;
  DrawList dl = Render();
  // Must be an ASSERT: it stops the test before the index below could run past an empty list.
  ASSERT_EQ(dl.commands.size(), 1u);
  Rect b = Bounds(dl.commands[0]);
  EXPECT_NEAR(b.min.x, 170, 1e-3f);
  EXPECT_NEAR(b.size.x, 50, 1e-3f);
  EXPECT_NEAR(b.min.y, 455, 1e-3f);
  EXPECT_NEAR(b.size.y, 50, 1e-3f);

  bar.fillMethod = ImageWidget::FillMethod::Vertical;
  // The temporary list lives until this statement ends and Bounds returns by value, so nothing
  // dangles.
  b = Bounds(Render().commands.at(0));
  // Pixel y grows downwards: a quarter of 50 is 12.5 high, so the filled strip starts 37.5 below
  // the top edge.
  EXPECT_NEAR(b.min.y, 455 + 37.5f, 1e-3f) << "fills up from the bottom";
  EXPECT_NEAR(b.size.x, 200, 1e-3f);

  // A quarter pie from the top, clockwise: the upper-right quarter.
  bar.fillMethod = ImageWidget::FillMethod::Radial360;
  // fillAmount is still 0.25, a quarter turn about the centre (270, 480), which covers x 270..370
  // and y 455..480.
  b = Bounds(Render().commands.at(0));
  EXPECT_NEAR(b.min.x, 270, 1e-3f);
  EXPECT_NEAR(b.size.x, 100, 1e-3f);
  EXPECT_NEAR(b.min.y, 455, 1e-3f);
  EXPECT_NEAR(b.size.y, 25, 1e-3f);

  bar.fillAmount = 0;
  EXPECT_TRUE(Render().commands.empty());
}

TEST_F(Paint, TextScalesWithTheCanvasAndFadesWithItsGroup) {
  auto& label = Add<Text>("Status", {540, 960}, {800, 100});
  label.text = "Wrong Password";
  label.fontSize = 48;
  label.alignment = TextAnchor::UpperRight;
  label.gameObject().AddComponent<CanvasGroup>().alpha = 0.5f;
  DrawList dl = Render();
  ASSERT_EQ(dl.commands.size(), 1u);
  const DrawCommand& c = dl.commands[0];
  EXPECT_EQ(c.kind, DrawCommand::Kind::Text);
  EXPECT_EQ(c.text, "Wrong Password");
  // 48 canvas units at scale 0.5 make 24 pixels.
  EXPECT_FLOAT_EQ(c.fontSize, 24);
  EXPECT_EQ(c.align, TextAlign::Right);
  EXPECT_EQ(c.valign, TextVAlign::Top);
  EXPECT_FLOAT_EQ(c.color.a, 0.5f);
  // The command carries the label's whole box, from (540 - 400) / 2 = 70, and leaves the alignment
  // to the fields checked above.
  EXPECT_NEAR(c.rect.min.x, 70, 1e-3f);
  EXPECT_NEAR(c.rect.min.y, 455, 1e-3f);
}

// A one-line label set to shrink keeps its size while the text fits and is set smaller,
// just filling the box, when it does not; a wrapping label is never shrunk.
TEST_F(Paint, AShrinkingLabelSetsTooWideTextSmallerToFitItsBox) {
  auto& label = Add<Text>("Id", {540, 960}, {400, 60});  // 200 pixels wide on this screen
  label.fontSize = 40;                                   // 20 pixels
  label.shrinkToFit = true;
  label.wrap = false;
  const TextMetrics& metrics = engine.Get<TextMetrics>();
  struct Case { const char* text; bool wrap; bool shrinks; };
  const Case cases[] = {
      {"short id", false, false},
      {"XiLCisdilwLlmmV8pzPVusrp1L0dWWmm", false, true},
      {"XiLCisdilwLlmmV8pzPVusrp1L0dWWmm", true, false},
  };
  // One label serves all cases, so the last also shows that the size shrunk in the second does not
  // stick.
  for (const Case& k : cases) {
    label.text = k.text;
    label.wrap = k.wrap;
    DrawList dl = Render();
    ASSERT_EQ(dl.commands.size(), 1u) << k.text;
    const DrawCommand& c = dl.commands[0];
    EXPECT_EQ(c.text, k.text) << "the whole text is painted";
    if (!k.shrinks) {
      EXPECT_FLOAT_EQ(c.fontSize, 20) << k.text;
      continue;
    }
    EXPECT_LT(c.fontSize, 20) << k.text;
    // Checking the width from both sides also catches text shrunk further than needed.
    EXPECT_NEAR(metrics.Width(c.text, c.fontSize), c.rect.size.x, 0.5f) << k.text;
  }
}

TEST_F(Paint, APasswordFieldNeverPaintsItsText) {
  auto& field = Add<InputField>("passwordLoginField", {540, 960}, {800, 100});
  field.contentType = ContentType::Password;
  field.SetText("hunter2");
  // Looking for only part of the password catches a partly painted one too.
  for (const DrawCommand& c : Render().commands) EXPECT_EQ(c.text.find("hunter"), std::string::npos) << c.text;
  field.placeholder = "Password";
  // The placeholder is expected once the text is empty, and in clear even though the content type
  // is still Password.
  field.SetText("");
  bool placeholder = false;
  for (const DrawCommand& c : Render().commands) placeholder = placeholder || c.text == "Password";
  EXPECT_TRUE(placeholder);
}

TEST_F(Paint, ARawImagePaintsItsPictureOnlyWhenItHasOne) {
  auto& raw = Add<RawImage>("rawImage", {540, 960}, {200, 200});
  EXPECT_TRUE(Render().commands.empty());
  raw.texture = std::make_shared<Image>(4, 4, Color::White());
  DrawList dl = Render();
  ASSERT_EQ(dl.commands.size(), 1u);
  // Shared pointers compare by address, so the command must refer to the very same image, not an
  // equal copy.
  EXPECT_EQ(dl.commands[0].texture, raw.texture);
}

}  // namespace
}  // namespace khela::test
