/*
 * Lays out a group's children by rewriting their anchors, size and anchored position, one axis at
 * a time. A pass collects the participating children first, then runs four virtual steps whose
 * order matters to the grid: its horizontal calculate step settles the column and row counts that
 * both Set steps read. Rows and columns need no such preparation and work in the Set steps alone.
 * Both end in SetChildAlongAxis, so hand-set anchors on a participating child do not survive a
 * pass.
 */
#include "platform/ui/layout_group.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/ui/rect_transform.h"

namespace khela {

Rect LayoutGroup::rect() const { return RectTransform::Of(gameObject()).rect(); }

void LayoutGroup::DoLayout() {
  children_.clear();
  for (Transform* t : transform().children()) {
    GameObject& o = t->gameObject();
    if (!o.activeSelf() || o.IsDestroyed()) continue;
    if (auto* e = o.GetComponent<LayoutElement>(); e && e->enabled() && e->ignoreLayout) continue;
    // Of adds a RectTransform to a child that has none, so a plain object can take part too.
    children_.push_back(&RectTransform::Of(o));
  }
  CalculateLayoutInputHorizontal();
  CalculateLayoutInputVertical();
  SetLayoutHorizontal();
  SetLayoutVertical();
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
  if (axis == 0) {
    child.anchorMin.x = child.anchorMax.x = 0;
    child.sizeDelta.x = size;
    // The anchor is pinned to one edge and the offset locates the pivot, not the edge. With pos
    // 20, size 100 and pivot 0.5 the offset is 70, which puts the left edge back at 20.
    child.anchoredPosition.x = pos + size * child.pivot.x;
  } else {
    child.anchorMin.y = child.anchorMax.y = 1;
    child.sizeDelta.y = size;
    // Canvas y points up while pos counts downwards, hence the minus signs: pos 20, size 100,
    // pivot 0.5 gives -70, so the top edge lies 20 below the group's.
    child.anchoredPosition.y = -pos - size * (1 - child.pivot.y);
  }
}

float LayoutGroup::ChildSize(const RectTransform& child, int axis) {
  if (auto* e = child.gameObject().GetComponent<LayoutElement>(); e && e->enabled()) {
    float p = axis == 0 ? e->preferredWidth : e->preferredHeight;
    // Zero counts as a set size; only a negative value falls through to the child's rectangle.
    if (p >= 0) return p;
  }
  Rect r = child.rect();
  return axis == 0 ? r.size.x : r.size.y;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
  int a = static_cast<int>(childAlignment);
  // The enum runs row by row in threes, so its order must not change: LowerCenter is 7, giving 7 %
  // 3 = 1 (0.5 across) and 7 / 3 = 2 (1.0 down).
  return (axis == 0 ? a % 3 : a / 3) * 0.5f;
}

void HorizontalOrVerticalLayoutGroup::Arrange(int axis) {
  const auto& kids = rectChildren();
  if (kids.empty()) return;
  Rect r = rect();
  float inner = axis == 0 ? r.size.x - padding.left - padding.right : r.size.y - padding.top - padding.bottom;
  float start = axis == 0 ? padding.left : padding.top;
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float align = AlignmentOnAxis(axis);
  bool mainAxis = (axis == 1) == vertical_;

  if (!mainAxis) {
    for (RectTransform* c : kids) {
      // On the cross axis either flag fills the inner extent; the main axis below needs both for
      // equal shares.
      float size = (control || expand) ? inner : ChildSize(*c, axis);
      SetChildAlongAxis(*c, axis, start + (inner - size) * align, size);
    }
    return;
  }
  std::vector<float> sizes;
  float n = static_cast<float>(kids.size());
  // Equal shares leave out the gaps first: inner 320, spacing 10 and three children give (320 -
  // 20) / 3 = 100 each.
  for (RectTransform* c : kids)
    sizes.push_back(control && expand ? std::max(0.0f, (inner - spacing * (n - 1)) / n) : ChildSize(*c, axis));
  float total = spacing * (n - 1);
  for (float s : sizes) total += s;
  // Children that overflow start at the padding and run past the far edge, whatever the alignment.
  float pos = start + std::max(0.0f, inner - total) * align;
  for (size_t i = 0; i < kids.size(); ++i) {
    SetChildAlongAxis(*kids[i], axis, pos, sizes[i]);
    pos += sizes[i] + spacing;
  }
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  int n = static_cast<int>(rectChildren().size());
  int count = std::max(1, constraintCount);
  Rect r = rect();
  switch (constraint) {
    case Constraint::FixedColumnCount:
      columns_ = count;
      // Rounds up, so 7 children in 3 columns take 3 rows; an empty group still gets one.
      rows_ = std::max(1, (n + count - 1) / count);
      break;
    case Constraint::FixedRowCount:
      rows_ = count;
      columns_ = std::max(1, (n + count - 1) / count);
      break;
    case Constraint::Flexible: {
      float inner = r.size.x - padding.left - padding.right;
      float step = cellSize.x + spacing.x;
      // The last column needs no gap after it, so one spacing is added before dividing: inner 320,
      // cell 100, spacing 10 gives 330 / 110 = 3. The small term keeps a rounding error just below
      // a whole number from costing a column.
      columns_ = step > 0 ? std::max(1, static_cast<int>(std::floor((inner + spacing.x) / step + 1e-4f))) : 1;
      rows_ = std::max(1, (n + columns_ - 1) / columns_);
      break;
    }
  }
}

void GridLayoutGroup::Arrange(int axis) {
  const auto& kids = rectChildren();
  if (kids.empty()) return;
  Rect r = rect();
  float inner = axis == 0 ? r.size.x - padding.left - padding.right : r.size.y - padding.top - padding.bottom;
  // A single row with fewer children than columns is aligned by the cells it really fills.
  int cells = axis == 0 ? std::min(columns_, static_cast<int>(kids.size())) : rows_;
  float cell = axis == 0 ? cellSize.x : cellSize.y;
  float gap = axis == 0 ? spacing.x : spacing.y;
  float block = cells * cell + (cells - 1) * gap;
  float start = (axis == 0 ? padding.left : padding.top) + std::max(0.0f, inner - block) * AlignmentOnAxis(axis);
  for (size_t i = 0; i < kids.size(); ++i) {
    int index = axis == 0 ? static_cast<int>(i) % columns_ : static_cast<int>(i) / columns_;
    SetChildAlongAxis(*kids[i], axis, start + index * (cell + gap), cell);
  }
}

}  // namespace khela
