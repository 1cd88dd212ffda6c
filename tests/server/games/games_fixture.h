#pragma once
// A lobby with the duel and board logics registered, an in-memory wallet, draws the test
// lists and the lobby's hand-driven clock.
#include <string>
#include <vector>

#include "server/games/game_errors.h"
#include "server/games/games.h"
#include "server/rooms/lobby_fixture.h"

namespace khela::games::testing {

using rooms::testing::json;

class GamesTest : public rooms::testing::LobbyTest {
 protected:
  GamesTest() { Register(); }
  void Register() { stats = RegisterGames(*lobby, config); }

  // Server calls of one method pushed to a connection, their arguments decoded.
  std::vector<wire::RpcArgs> Sent(rooms::ConnectionId id, const std::string& method) {
    std::vector<wire::RpcArgs> out;
    for (const auto& e : Calls(id))
      if (e["actor"] == 0 && e["method"] == method) out.push_back(*wire::DecodeArgs(e["args"]));
    return out;
  }
  // The last server call but countdowns.
  std::string LastMethod(rooms::ConnectionId id) {
    auto calls = Calls(id);
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if ((*it)["method"] != "Countdown") return (*it)["method"].get<std::string>();
    return "";
  }
  rooms::OpResult Ask(rooms::ConnectionId id, const std::string& method, wire::RpcArgs args = {}) {
    return lobby->Request(P(id), method, wire::EncodeArgs(args));
  }
  static int Code(GameError e) { return static_cast<int>(e); }
  static std::string Id(rooms::ConnectionId c) { return P(c).playerId; }
  void Tick(double seconds) {
    now += seconds;
    lobby->Tick();
  }

  GameConfig config;
  std::shared_ptr<GameStats> stats;
};

}  // namespace khela::games::testing
