#pragma once
// The staked games as room logic kinds: "duel" and "board" on a lobby, sharing one
// configuration and one set of counters.
#include <memory>

#include "server/games/game_config.h"

namespace khela::rooms {
class Lobby;
}

namespace khela::games {

// Registers both kinds; the returned counters feed /metrics.
std::shared_ptr<GameStats> RegisterGames(rooms::Lobby& lobby, const GameConfig& config);

}  // namespace khela::games
