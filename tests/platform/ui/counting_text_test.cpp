// A number label that counts to its new value: what it paints frame by frame, while its
// text is always the true value.
#include <gtest/gtest.h>

#include "platform/ui/counting_text.h"
#include "ui_fixture.h"

namespace khela::test {
namespace {

class Counting : public UiTest {
 protected:
  Counting() : label(Add<CountingText>("CoinText", {540, 960}, {400, 100})) {}
  std::string Painted() {
    DrawList dl;
    engine.Render(dl);
    for (const DrawCommand& c : dl.commands)
      if (c.kind == DrawCommand::Kind::Text) return c.text;
    return "";
  }
  CountingText& label;
};

TEST_F(Counting, ANewValueIsCountedToOverItsTimeInEitherDirection) {
  label.text = "100";
  Frame();
  EXPECT_EQ(Painted(), "100") << "the first value shows at once";

  struct Case {
    const char* to;
    int lo, hi;  // what the label shows a third of the way through
  } cases[] = {{"250", 101, 249}, {"40", 41, 249}, {"1000", 41, 999}};
  for (const Case& c : cases) {
    label.text = c.to;
    Frame(static_cast<int>(CountingText::kCountSeconds * 60 / 3));
    EXPECT_EQ(label.text, c.to) << "code always reads the true value";
    int shown = std::stoi(Painted());
    EXPECT_GE(shown, c.lo) << c.to;
    EXPECT_LE(shown, c.hi) << c.to;
    EXPECT_TRUE(label.counting());
    Frame(static_cast<int>(CountingText::kCountSeconds * 60));
    EXPECT_EQ(Painted(), c.to);
    EXPECT_FALSE(label.counting());
  }
  label.text = "Loading";
  Frame();
  EXPECT_EQ(Painted(), "Loading") << "text that is no number shows as it is";
}

}  // namespace
}  // namespace khela::test
