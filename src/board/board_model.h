#pragma once
// The shared rules' view of a board on screen: each token's place (home, or its index
// along its colour's path), for the lockstep hash and for checks against the server.
#include "rules/board_rules.h"

namespace khela {

class TokenManager;

// Tokens at home or walking back to it count as home; the others at their current index.
rules::Board BoardOf(const TokenManager& tokens);

}  // namespace khela
