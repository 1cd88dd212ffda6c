#include "board/square.h"

#include <algorithm>

#include "board/token.h"
#include "platform/engine/game_object.h"

namespace khela {

void Square::AddToken(Token& token) {
  tokens.push_back(&token);
  ResizeTokens();
}

void Square::RemoveToken(Token& token) {
  std::erase(tokens, &token);
  ResizeTokens();
  token.transform().SetLocalScale({1, 1});
}

Square::Placement Square::CrowdedPlacement(size_t index, size_t count) {
  const size_t cols = CrowdColumns(count);
  const size_t rows = (count + cols - 1) / cols;
  const size_t row = index / cols, col = index % cols;
  // The last row may be short: centre it.
  const size_t inRow = row + 1 == rows ? count - row * cols : cols;
  const float cell = kCrowdSpan / static_cast<float>(cols);
  const float x = (static_cast<float>(col) - static_cast<float>(inRow - 1) / 2.0f) * cell;
  const float y = (static_cast<float>(rows - 1) / 2.0f - static_cast<float>(row)) * cell;
  return {{x, y}, cell * kCrowdFill};
}

size_t Square::CrowdColumns(size_t count) {
  size_t cols = 1;
  while (cols * cols < count) ++cols;
  return cols;
}

// One token sits at the centre at full size. Two to five shrink to a = 1 - n/6; with an
// odd count the first arrival keeps the centre, the rest are spread along the diagonal
// in pairs (+c, -c) with c = a/5 * b, and every third one keeps its earlier place.
// That rule reaches scale 0 at six, so six or more stand in a grid instead (see
// CrowdedPlacement).
void Square::ResizeTokens() {
  const size_t n = tokens.size();
  if (n == 0) return;
  const Vec2 p = transform().position();
  if (n >= kCrowded) {
    for (size_t i = 0; i < n; ++i) {
      const Placement at = CrowdedPlacement(i, n);
      tokens[i]->transform().SetLocalScale({at.scale, at.scale});
      tokens[i]->transform().SetPosition(p + at.offset);
    }
    return;
  }
  if (n == 1) {
    tokens[0]->transform().SetLocalScale({1, 1});
    tokens[0]->transform().SetPosition(p);
    return;
  }
  const float a = 1.0f - static_cast<float>(n) / 6.0f;
  std::vector<Token*> copy = tokens;
  if (n % 2 == 1) {
    copy.front()->transform().SetLocalScale({a, a});
    copy.front()->transform().SetPosition(p);
    copy.erase(copy.begin());
  }
  int b = 1;
  for (size_t i = 0; i < copy.size(); ++i) {
    Transform& t = copy[i]->transform();
    t.SetLocalScale({a, a});
    const float c = (a / 5.0f) * static_cast<float>(b);
    switch (i % 3) {
      case 0: t.SetPosition({p.x + c, p.y + c}); break;
      case 1: t.SetPosition({p.x - c, p.y - c}); break;
      default: ++b; break;
    }
  }
}

}  // namespace khela
