#pragma once
// BoardHighlighter: shows the highlight of the colour whose turn it is.
#include "board/token.h"
#include "platform/engine/component.h"

namespace khela {

class BoardHighlighter : public Component {
 public:
  GameObject* blueHighlight = nullptr;
  GameObject* redHighlight = nullptr;
  GameObject* greenHighlight = nullptr;
  GameObject* yellowHighlight = nullptr;

  // Shows that colour's highlight; the others stay as they are.
  void Highlight(Token::TokenType section);
  void StopHighlight();
};

}  // namespace khela
