/*
 * Settles the row and column counts first, then the cell size, then places the children line by
 * line from the left. The order matters because each step uses the numbers of the one before.
 */
#include "shell/custom_grid.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/rect_transform.h"

namespace khela {

void CustomGrid::CalculateLayoutInputHorizontal() {
  const int count = static_cast<int>(rectChildren().size());
  if (fitType == FitType::Uniform || fitType == FitType::Width || fitType == FitType::hight) {
    // These three modes compute both cell sides; the fixed modes leave the flags as set, and an
    // unset flag keeps the given CellSize.
    fitX = fitY = true;
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    row = columus = side;
  }
  if (columus < 1) columus = 1;
  if (row < 1) row = 1;
  // Division rounded up: Width with 5 children starts at 3 by 3, then needs (5 + 2) / 3 = 2 rows.
  if (fitType == FitType::Width || fitType == FitType::FixedColums)
    row = std::max(1, (count + columus - 1) / columus);
  if (fitType == FitType::hight || fitType == FitType::FixedRows)
    columus = std::max(1, (count + row - 1) / row);

  Rect r = rect();
  const float cols = static_cast<float>(columus), rows = static_cast<float>(row);
  float cellWidth = r.size.x / cols - (spacing.x / cols) * 2 - padding.left / cols - padding.right / cols;
  float cellHeight = r.size.y / rows - (spacing.y / rows) * 2 - padding.top / rows - padding.bottom / rows;
  CellSize.x = fitX ? cellWidth : CellSize.x;
  CellSize.y = fitY ? cellHeight : CellSize.y;

  for (int i = 0; i < count; ++i) {
    int column = i % columus;
    int line = i / columus;
    RectTransform& child = *rectChildren()[i];
    SetChildAlongAxis(child, 0, spacing.x * column + CellSize.x * column + padding.left, CellSize.x);
    SetChildAlongAxis(child, 1, spacing.y * line + CellSize.y * line + padding.top, CellSize.y);
  }
}

}  // namespace khela
