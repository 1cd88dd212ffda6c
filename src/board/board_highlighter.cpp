/*
 * Switches the per-colour highlight objects on and off, skipping those the scene left null.
 * Highlight only adds, so a caller that wants a single colour lit must call StopHighlight first.
 */
#include "board/board_highlighter.h"

#include "platform/engine/game_object.h"

namespace khela {

void BoardHighlighter::Highlight(Token::TokenType section) {
  GameObject* h = nullptr;
  switch (section) {
    case Token::TokenType::Blue: h = blueHighlight; break;
    case Token::TokenType::Red: h = redHighlight; break;
    case Token::TokenType::Green: h = greenHighlight; break;
    case Token::TokenType::Yellow: h = yellowHighlight; break;
  }
  if (h) h->SetActive(true);
}

void BoardHighlighter::StopHighlight() {
  for (GameObject* h : {blueHighlight, redHighlight, greenHighlight, yellowHighlight})
    if (h) h->SetActive(false);
}

}  // namespace khela
