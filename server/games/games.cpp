/*
 * Checks the duel's prize list, renders the shared counters as Prometheus text and registers the
 * two staked games on a lobby. RegisterGames copies the configuration once; the logics that its
 * factories make share that copy and one GameStats, so the counters add up over the rooms.
 */
#include "server/games/games.h"

#include <sstream>

#include "server/games/board_logic.h"
#include "server/games/duel_logic.h"
#include "server/rooms/lobby.h"

namespace khela::games {

// Reports the first rule broken, the count before the values: 24 prizes pass and 25 fail, whatever
// their amounts.
std::string CheckDuelPrizes(const std::vector<int>& prizes) {
  if (prizes.size() < 2 || prizes.size() > 24) return "the duel needs 2 to 24 prizes";
  for (int p : prizes)
    if (p < 1 || p > 100000) return "a duel prize is 1 to 100000 coins";
  return "";
}

std::string GameStats::MetricsText() const {
  std::ostringstream o;
  auto counter = [&](const char* name, const std::atomic<uint64_t>& v) {
    // Each counter is loaded on its own, so one text may mix slightly different moments.
    o << "# TYPE " << name << " counter\n" << name << " " << v.load() << "\n";
  };
  counter("khela_duel_spins_total", spins);
  counter("khela_duels_ended_total", duelsEnded);
  counter("khela_board_matches_started_total", boardMatchesStarted);
  counter("khela_board_matches_ended_total", boardMatchesEnded);
  counter("khela_idle_turns_played_total", idleTurns);
  counter("khela_board_hash_checks_total", hashChecks);
  counter("khela_board_hash_mismatches_total", hashMismatches);
  return o.str();
}

std::shared_ptr<GameStats> RegisterGames(rooms::Lobby& lobby, const GameConfig& config) {
  auto shared = std::make_shared<const GameConfig>(config);
  auto stats = std::make_shared<GameStats>();
  // The factories capture both pointers by value, which keeps the configuration and counters alive
  // after this call returns.
  lobby.RegisterLogic(DuelLogic::kKind, [shared, stats] { return std::make_unique<DuelLogic>(shared, stats); });
  lobby.RegisterLogic(BoardLogic::kKind, [shared, stats] { return std::make_unique<BoardLogic>(shared, stats); });
  // What the games' server logic sends: no member may relay a copy on the game's view.
  namespace duel = wire::games::duel;
  namespace board = wire::games::board;
  lobby.ReserveCalls(DuelLogic::kView, {duel::kSpinServer, duel::kOtherWanna, duel::kResult, duel::kCountdown});
  lobby.ReserveCalls(BoardLogic::kView, {board::kStart, board::kRefused, board::kRPCRoll, board::kSendToken, board::kTurn,
                                          board::kCountdown, board::kResult});
  return stats;
}

}  // namespace khela::games
