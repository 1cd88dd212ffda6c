#pragma once
// Square: one square of a colour path. Knows whether it is safe and keeps the tokens
// standing on it, in arrival order, laid out so several tokens on one square stay visible.
#include <vector>

#include "platform/engine/component.h"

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

 private:
  std::vector<Token*> tokens;
};

}  // namespace khela
