#pragma once
// Square: one square of a colour path. Knows whether it is safe and keeps the tokens
// standing on it, in arrival order, laid out so several tokens on one square stay visible.
#include <cstddef>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace khela {

class Token;

class Square : public Component {
 public:
  bool isSafe = false;  // scene data: a safe square never captures

  bool Safe() const { return isSafe; }
  void SetSafe(bool safe) { isSafe = safe; }
  const std::vector<Token*>& Tokens() const { return tokens; }

  void AddToken(Token& token);
  // Takes the token off and resets its scale to 1.
  void RemoveToken(Token& token);
  // Lays the tokens out round the square's centre (see square.cpp).
  void ResizeTokens();

  // From this many tokens on, the square lays them out as a grid: ceil(sqrt(n)) columns
  // across kCrowdSpan world units, in arrival order from the top-left, row by row, the
  // last row centred; each token's scale is kCrowdFill times its cell (a token is 0.86
  // units across at scale 1, so neighbours just miss each other). Six to nine stand
  // 3 x 3 at scale 0.33, ten to sixteen 4 x 4 at scale 0.25, so every token keeps a
  // size above zero and a place of its own to be tapped at.
  static constexpr size_t kCrowded = 6;
  static constexpr float kCrowdSpan = 0.9f;
  static constexpr float kCrowdFill = 1.1f;
  struct Placement {
    Vec2 offset;  // from the square's centre
    float scale;
  };
  static Placement CrowdedPlacement(size_t index, size_t count);
  static size_t CrowdColumns(size_t count);

 private:
  std::vector<Token*> tokens;
};

}  // namespace khela
