#pragma once
// LayoutGroup: places its object's children inside its rectangle.
//
// A layout pass (DoLayout, run by the Canvas every frame) calls, in order:
//   CalculateLayoutInputHorizontal, CalculateLayoutInputVertical,
//   SetLayoutHorizontal, SetLayoutVertical.
// Subclasses place each child with SetChildAlongAxis. Positions on the horizontal
// axis are measured from the left edge of the group's rectangle, on the vertical axis
// from its top edge downwards; the padding is for the subclass to add.
// Children that take part: active direct children, without a LayoutElement that
// ignores layout.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace khela {

class RectTransform;

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// Where a block of children smaller than the group sits.
enum class ChildAlignment {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class LayoutGroup : public Component {
 public:
  Padding padding;
  ChildAlignment childAlignment = ChildAlignment::UpperLeft;

  void DoLayout();

  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  virtual void SetLayoutHorizontal() {}
  virtual void SetLayoutVertical() {}

  // The children taking part, in child order (collected at the start of each pass).
  const std::vector<RectTransform*>& rectChildren() const { return children_; }
  Rect rect() const;  // the group's own rectangle, canvas units

 protected:
  // axis 0: horizontal, `pos` from the left edge; axis 1: vertical, `pos` from the top
  // edge downwards. `size` is the child's extent on that axis.
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
  // A child's current extent on an axis (its LayoutElement's preferred size if set).
  static float ChildSize(const RectTransform& child, int axis);
  // 0, 0.5 or 1: how far along the free space the alignment puts the block.
  float AlignmentOnAxis(int axis) const;

 private:
  std::vector<RectTransform*> children_;
};

// Children in a row (horizontal) or a column (vertical), `spacing` apart.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  // Control: the group sets the children's size on that axis (cross axis: the full
  // inner extent; main axis: an equal share when forceExpand, else the preferred size).
  bool childControlWidth = false, childControlHeight = false;
  bool childForceExpandWidth = false, childForceExpandHeight = false;

  void SetLayoutHorizontal() override { Arrange(0); }
  void SetLayoutVertical() override { Arrange(1); }

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  void Arrange(int axis);
  bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Children in cells of cellSize, row by row from the upper left.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  Vec2 cellSize{100, 100};
  Vec2 spacing;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void CalculateLayoutInputHorizontal() override;
  void SetLayoutHorizontal() override { Arrange(0); }
  void SetLayoutVertical() override { Arrange(1); }

  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  void Arrange(int axis);
  int columns_ = 1, rows_ = 1;
};

// Per-child layout settings.
class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
  float preferredWidth = -1;   // < 0: the child's own width
  float preferredHeight = -1;  // < 0: the child's own height
};

}  // namespace khela
