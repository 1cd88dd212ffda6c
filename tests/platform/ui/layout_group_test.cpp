// Layout groups place their children inside their rectangle.
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/layout_group.h"
#include "ui_fixture.h"

namespace khela::test {
namespace {

class Layout : public UiTest {
 protected:
  // A 600 x 800 group whose lower-left corner is at (100, 200).
  template <typename G>
  G& MakeGroup(int children, Vec2 childSize = {100, 50}) {
    group = &Add("Group", {400, 600}, {600, 800}).gameObject();
    G& g = group->AddComponent<G>();
    for (int i = 0; i < children; ++i)
      kids.push_back(&Add("Item" + std::to_string(i), {0, 0}, childSize, group));
    return g;
  }
  void ExpectAt(int i, Rect want) {
    Rect r = kids[i]->rect();
    EXPECT_NEAR(r.min.x, want.min.x, 1e-3f) << "child " << i;
    EXPECT_NEAR(r.min.y, want.min.y, 1e-3f) << "child " << i;
    EXPECT_NEAR(r.size.x, want.size.x, 1e-3f) << "child " << i;
    EXPECT_NEAR(r.size.y, want.size.y, 1e-3f) << "child " << i;
  }

  GameObject* group = nullptr;
  std::vector<RectTransform*> kids;
};

TEST_F(Layout, AVerticalGroupStacksChildrenFromTheTopWithPaddingAndSpacing) {
  auto& g = MakeGroup<VerticalLayoutGroup>(3);
  g.padding = {10, 20, 30, 40};
  g.spacing = 5;
  g.childAlignment = ChildAlignment::UpperCenter;
  kids[1]->gameObject().SetActive(false);  // inactive children take no place
  Frame();
  const float top = 1000;  // group's top edge
  float innerX = 100 + 10, innerW = 600 - 30;
  ExpectAt(0, {{innerX + (innerW - 100) / 2, top - 30 - 50}, {100, 50}});
  ExpectAt(2, {{innerX + (innerW - 100) / 2, top - 30 - 50 - 5 - 50}, {100, 50}});

  // Controlling and expanding: widths fill the inner width, heights share it equally.
  g.childControlWidth = g.childControlHeight = true;
  g.childForceExpandHeight = true;
  Frame();
  float h = (800 - 70 - 5) / 2.0f;
  ExpectAt(0, {{innerX, top - 30 - h}, {innerW, h}});
  ExpectAt(2, {{innerX, top - 30 - h - 5 - h}, {innerW, h}});
}

TEST_F(Layout, AHorizontalGroupRunsLeftToRightAndAlignsTheBlock) {
  auto& g = MakeGroup<HorizontalLayoutGroup>(2, {120, 60});
  g.spacing = 10;
  g.childAlignment = ChildAlignment::MiddleRight;
  Frame();
  // The block is 250 wide, pushed to the right of the 600-wide group.
  ExpectAt(0, {{100 + 350, 200 + 370}, {120, 60}});
  ExpectAt(1, {{100 + 480, 200 + 370}, {120, 60}});
}

TEST_F(Layout, AGridFillsRowsOfFixedColumnsFromTheUpperLeft) {
  auto& g = MakeGroup<GridLayoutGroup>(5);
  g.cellSize = {150, 100};
  g.spacing = {10, 20};
  g.padding = {5, 0, 15, 0};
  g.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  g.constraintCount = 2;
  Frame();
  EXPECT_EQ(g.columns(), 2);
  EXPECT_EQ(g.rows(), 3);
  const int cells[5][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}};
  for (int i = 0; i < 5; ++i)
    ExpectAt(i, {{100 + 5 + cells[i][0] * 160.0f, 1000 - 15 - cells[i][1] * 120.0f - 100}, {150, 100}});

  // Flexible: as many columns as fit in the inner width (595 fits 3 cells of 160 less a gap).
  g.constraint = GridLayoutGroup::Constraint::Flexible;
  Frame();
  EXPECT_EQ(g.columns(), 3);
  EXPECT_EQ(g.rows(), 2);
}

}  // namespace
}  // namespace khela::test
