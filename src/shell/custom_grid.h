#pragma once
// CustomGrid: a grid layout that sizes its cells from the number of children. Uniform,
// Width and hight make a square grid of ceil(sqrt(n)) rows and columns; Width and
// FixedColums derive the rows from the columns, hight and FixedRows the columns from the
// rows. A computed cell fills its share of the rectangle less spacing and padding.
// Zero rows or columns count as one, so a grid never divides by zero.
#include "platform/engine/math.h"
#include "platform/ui/layout_group.h"

namespace khela {

class CustomGrid : public LayoutGroup {
 public:
  enum class FitType { Uniform = 0, Width = 1, hight = 2, FixedRows = 3, FixedColums = 4 };

  int row = 0;
  int columus = 0;
  Vec2 CellSize{0, 0};
  Vec2 spacing{0, 0};
  FitType fitType = FitType::Uniform;
  bool fitX = false;
  bool fitY = false;

  // Recomputes rows, columns and cell size and places every child.
  void CalculateLayoutInputHorizontal() override;
};

}  // namespace khela
