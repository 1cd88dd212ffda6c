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

// One token sits at the centre at full size. Two or more shrink to a = 1 - n/6; with an
// odd count the first arrival keeps the centre, the rest are spread along the diagonal
// in pairs (+c, -c) with c = a/5 * b, and every third one keeps its earlier place.
void Square::ResizeTokens() {
  const size_t n = tokens.size();
  if (n == 0) return;
  const Vec2 p = transform().position();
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
