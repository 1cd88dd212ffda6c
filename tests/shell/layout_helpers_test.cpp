/*
 * Runs three shell components on a real Engine: a grid that sizes and places its children, a label
 * animation and an ornament that fires animator triggers. Each case starts with a fresh Engine and
 * sets the component's fields before the first Tick, because the results under test appear during
 * ticks. The grid tests measure through the Grid helper, while the others read the label's text
 * and the trigger history.
 */
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/media/animator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/custom_grid.h"
#include "shell/screen_ornament.h"
#include "shell/searching_animation.h"

namespace khela {
namespace {

struct Grid {
  Grid(Engine& e, int children) {
    GameObject& root = e.CreateObject("Canvas");
    root.AddComponent<Canvas>();
    RectTransform::Of(root);
    GameObject& g = e.CreateObject("Grid", root);
    RectTransform::Of(g).Place({0.5f, 0.5f}, {0, 0}, {600, 300});
    grid = &g.AddComponent<CustomGrid>();
    for (int i = 0; i < children; ++i) kids.push_back(&RectTransform::Of(e.CreateObject("Cell" + std::to_string(i), g)));
  }
  // A child's cell as (x from the left edge, y from the top edge, width, height).
  Rect Cell(int i) const {
    Rect outer = grid->rect();
    Rect r = kids[i]->rect();
    // The engine's y grows upwards while the tests count rows from the top. With an outer box from
    // 0 to 300 and a child from 200 to 300, the result is 300 - (200 + 100) = 0, the first row.
    float top = outer.min.y + outer.size.y;
    return {{r.min.x - outer.min.x, top - (r.min.y + r.size.y)}, r.size};
  }
  CustomGrid* grid;
  std::vector<RectTransform*> kids;
};

TEST(CustomGridTest, LayoutsByFitType) {
  struct Case {
    const char* what;
    CustomGrid::FitType fit;
    int rows, cols, children;
    int expectRows, expectCols;
  };
  // Uniform takes the square root of the child count, rounded up, for both sides: 5 gives 2.24, so
  // 3 by 3. A fixed side divides the count and rounds up: 5 children in 2 columns need 3 rows. A
  // fixed side of 0 counts as 1, and an empty grid still gets 1 by 1.
  const Case cases[] = {
      {"uniform 5", CustomGrid::FitType::Uniform, 0, 0, 5, 3, 3},
      {"uniform 4", CustomGrid::FitType::Uniform, 0, 0, 4, 2, 2},
      {"fixed columns 2 of 5", CustomGrid::FitType::FixedColums, 0, 2, 5, 3, 2},
      {"fixed rows 2 of 5", CustomGrid::FitType::FixedRows, 2, 0, 5, 2, 3},
      {"fixed columns 0", CustomGrid::FitType::FixedColums, 0, 0, 3, 3, 1},
      {"fixed rows 0", CustomGrid::FitType::FixedRows, 0, 0, 3, 1, 3},
      {"uniform none", CustomGrid::FitType::Uniform, 0, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    Engine e;
    Grid g(e, c.children);
    g.grid->fitType = c.fit;
    g.grid->row = c.rows;
    g.grid->columus = c.cols;
    e.Tick(1.0 / 60.0);
    // The same two fields are input and output: the layout writes the counts it settled on back
    // over them.
    EXPECT_EQ(g.grid->row, c.expectRows) << c.what;
    EXPECT_EQ(g.grid->columus, c.expectCols) << c.what;
  }
}

TEST(CustomGridTest, FixedColumnsPlaceChildrenRowByRow) {
  Engine e;
  Grid g(e, 5);
  g.grid->fitType = CustomGrid::FitType::FixedColums;
  g.grid->columus = 2;
  g.grid->fitX = g.grid->fitY = true;
  g.grid->spacing = {10, 20};
  g.grid->padding = {5, 5, 0, 0};
  e.Tick(1.0 / 60.0);
  // W / cols - (spacing.x / cols) x 2 - padding / cols: 300 - 10 - 2.5 - 2.5 = 285; H: 100 - 40/3.
  float w = 285, h = 100 - 40.f / 3;
  EXPECT_FLOAT_EQ(g.grid->CellSize.x, w);
  EXPECT_FLOAT_EQ(g.grid->CellSize.y, h);
  // Each pair is column, then row. Child 3 at {1, 1} starts at x = 10 + 285 + 5 = 300 and y = 20 +
  // 86.67 = 106.67.
  const int at[5][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}};
  for (int i = 0; i < 5; ++i) {
    Rect cell = g.Cell(i);
    EXPECT_NEAR(cell.min.x, 10 * at[i][0] + w * at[i][0] + 5, 1e-3) << i;
    EXPECT_NEAR(cell.min.y, 20 * at[i][1] + h * at[i][1], 1e-3) << i;
    EXPECT_NEAR(cell.size.x, w, 1e-3) << i;
  }
}

TEST(SearchingAnimationTest, CyclesItsOwnTextAndLeavesOthersAlone) {
  struct Case { const char* start; std::vector<std::string> shown; };
  // The dots repeat every four steps: one, two, three, none. Any other text, the empty one
  // included, must stay as it is.
  const Case cases[] = {
      {"Player for Searching", {"Player for Searching.", "Player for Searching..", "Player for Searching...",
                                "Player for Searching", "Player for Searching."}},
      {"Waiting for Rana", {"Waiting for Rana", "Waiting for Rana"}},
      {"", {"", ""}},
  };
  for (const Case& c : cases) {
    Engine e;
    GameObject& o = e.CreateObject("Searching");
    Text& label = o.AddComponent<Text>(c.start);
    o.SetActive(false);
    // The label is assigned while the object is inactive, so it is in place before the animation
    // can start.
    o.AddComponent<SearchingAnimation>().Text_ = &label;
    o.SetActive(true);
    e.Tick(0.01);  // starts
    e.Tick(0.09);
    EXPECT_EQ(label.text, c.start) << "before 0.1 s";
    e.Tick(0.011);  // 0.1 s after the start: the first step
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      EXPECT_EQ(label.text, c.shown[i]) << c.start << " step " << i;
      // The check comes before the tick, so shown[0] is the text after the first step and each
      // further 0.5 s brings one more.
      e.Tick(0.5);
    }
  }
}

TEST(ScreenOrnamentTest, RaisesItsLimitsAndFiresByTheParityOfTheDelay) {
  Engine e;
  GameObject& o = e.CreateObject("Ornament");
  Animator& animator = o.AddComponent<Animator>();
  ScreenOrnament& ornament = o.AddComponent<ScreenOrnament>();
  ornament.minSeconds = 2;
  ornament.maxSeconds = 5;
  e.Tick(1.0 / 60.0);
  EXPECT_EQ(ornament.minSeconds, 6);
  EXPECT_EQ(ornament.maxSeconds, 12);
  // The first wait is the raised maximum, not a random value.
  EXPECT_EQ(ornament.delayTime, 12);
  // 660 frames make 11 s, still short of the 12 s wait.
  for (int i = 0; i < 60 * 11; ++i) e.Tick(1.0 / 60.0);
  EXPECT_TRUE(animator.triggerHistory().empty());
  std::size_t fired = 0;
  // One more second and four waits under 12 s need less than 49 s, so 80 s is ample, and the bound
  // ends the loop if the ornament never fires.
  for (int frame = 0; frame < 60 * 80 && fired < 5; ++frame) {
    e.Tick(1.0 / 60.0);
    if (animator.triggerHistory().size() == fired) continue;
    fired = animator.triggerHistory().size();
    EXPECT_GE(ornament.delayTime, 6);
    EXPECT_LT(ornament.delayTime, 12);
    EXPECT_EQ(ornament.timer, 0);
    // The delay has already been drawn anew when the trigger is seen, so the parity is that of the
    // coming wait: 7 goes with Jump, 8 with Rotate.
    EXPECT_EQ(animator.triggerHistory().back(), static_cast<int>(ornament.delayTime) % 2 ? "Jump" : "Rotate");
  }
  EXPECT_EQ(fired, 5u);
}

}  // namespace
}  // namespace khela
