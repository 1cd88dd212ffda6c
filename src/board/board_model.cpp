/*
 * Converts live tokens to the rules' board. State is tested before the index, because a captured
 * token still carries a path index while it walks back.
 */
#include "board/board_model.h"

#include "board/token_manager.h"

namespace khela {

rules::Board BoardOf(const TokenManager& tokens) {
  rules::Board b;
  for (const auto& [type, list] : tokens.Tokens())
    for (size_t i = 0; i < list.size() && i < rules::kTokensPerColour; ++i) {
      const Token& t = *list[i];
      const bool home = t.State() == Token::TokenState::Locked || t.State() == Token::TokenState::ReturningHome;
      b.places[static_cast<int>(type)][i] = home ? rules::kHome : t.CurrentWaypointIndex();
    }
  return b;
}

}  // namespace khela
