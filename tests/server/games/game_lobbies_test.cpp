// Random joins by lobby: a duel never lands in a board room or the reverse, board rooms
// meet only the same stake and player count, plain rooms keep their own lobby.
#include <gtest/gtest.h>

#include "games_fixture.h"
#include "server/games/board_logic.h"
#include "server/games/duel_logic.h"

namespace khela::games::testing {
namespace {

using rooms::RoomOptions;
using wire::RoomError;

// Zero players is a legal argument: the room then seats two, as the "b" room below shows.
RoomOptions Board(int64_t stake, int players) {
  RoomOptions o;
  o.logic = BoardLogic::kKind;
  o.stake = stake;
  o.maxPlayers = players;
  return o;
}

class GameLobbiesTest : public GamesTest {};

TEST_F(GameLobbiesTest, RandomJoinsMeetOnlyTheirOwnLobby) {
  // Enough for the largest stake used here, 100, so a refusal below can't come from a short
  // balance.
  for (int i = 1; i <= 12; ++i) host.balances[Id(i)] = 1000;
  RoomOptions duel;
  duel.logic = DuelLogic::kKind;
  CreateOk(1, "plain");
  CreateOk(2, "duel", duel);
  // Each creator already holds a seat, so the duel and both two-player boards have one place left,
  // while the four-player board has three.
  CreateOk(3, "board-100-2", Board(100, 2));
  CreateOk(4, "board-50-2", Board(50, 2));
  CreateOk(5, "board-100-4", Board(100, 4));
  struct Case {
    rooms::ConnectionId who;
    std::string lobby;
    std::string room;  // empty: refused
  };
  // The cases share the rooms and run in order: 6 takes the last seat of board-100-2, so the same
  // request from 7 is refused. Reordering them changes the expected results.
  const Case cases[] = {
      {6, "board:100:2", "board-100-2"}, {7, "board:100:2", ""},  // that room is full now
      {8, "duel", "duel"},               {9, "duel", ""},
      {10, "board:100:4", "board-100-4"}, {11, "", "plain"},
      {12, "board:75:2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lobby + " by " + std::to_string(c.who));
    rooms::OpResult r = lobby->JoinRandom(P(c.who), c.lobby);
    if (c.room.empty()) {
      EXPECT_EQ(r.code, static_cast<int>(RoomError::NoRandomRoom));
    } else {
      ASSERT_TRUE(r.ok()) << r.message;
      EXPECT_EQ(r.result["room"], c.room);
    }
  }
  // Player 12 was refused above and is still in no room. A 65-character lobby name is rejected as
  // a bad argument, not reported as a lobby without rooms.
  EXPECT_EQ(lobby->JoinRandom(P(12), std::string(65, 'x')).code, static_cast<int>(RoomError::BadArguments));
}

TEST_F(GameLobbiesTest, TheRoomTellsItsLobbyAndWhatItsLogicTakes) {
  config.duelPrizes = {5, 15, 25};
  Register();
  RoomOptions duel;
  duel.logic = DuelLogic::kKind;
  duel.maxPlayers = 7;  // a duel takes two whatever is asked
  CreateOk(1, "d", duel);
  CreateOk(2, "b", Board(40, 0));
  const json d = Events(1, wire::room_event::kJoined).at(0);
  EXPECT_EQ(d["lobby"], "duel");
  EXPECT_EQ(d["maxPlayers"], 2);
  EXPECT_EQ(d["logicInfo"], (json{{"prizes", {5, 15, 25}}, {"idleSeconds", 30.0}}));
  const json b = Events(2, wire::room_event::kJoined).at(0);
  EXPECT_EQ(b["lobby"], "board:40:2");
  EXPECT_EQ(b["logicInfo"], (json{{"stake", 40}, {"maxPlayers", 2}, {"idleSeconds", 30.0}}));
  // One stake below zero, one just over the maximum, then player counts on either side of 2 to 4.
  for (RoomOptions bad : {Board(-1, 2), Board(BoardLogic::kMaxStake + 1, 2), Board(10, 1), Board(10, 5)})
    EXPECT_EQ(lobby->Create(P(3), "bad", bad).code, static_cast<int>(RoomError::BadArguments));
  // Only "d" and "b" exist: the four refused creations left no room behind.
  EXPECT_EQ(lobby->RoomCount(), 2u);
}

}  // namespace
}  // namespace khela::games::testing
