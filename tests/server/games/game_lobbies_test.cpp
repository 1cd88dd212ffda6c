// Random joins by lobby: a duel never lands in a board room or the reverse, board rooms
// meet only the same stake and player count, plain rooms keep their own lobby.
#include <gtest/gtest.h>

#include <thread>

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

TEST_F(GameLobbiesTest, AWaitingRandomJoinOpensARoomOfItsLobbyThatTheNextOneMeets) {
  RoomOptions duel;
  duel.logic = DuelLogic::kKind;
  // The first finds nothing and waits in a room the server opens and names.
  rooms::OpResult first = lobby->JoinRandom(P(1), "duel", &duel);
  ASSERT_TRUE(first.ok()) << first.message;
  const std::string room = first.result["room"];
  EXPECT_NE(room, Id(1));  // named by the server, never after a player
  ASSERT_EQ(Events(1, wire::room_event::kJoined).size(), 1u);
  EXPECT_EQ(Events(1, wire::room_event::kJoined)[0]["created"], true);
  EXPECT_EQ(Events(1, wire::room_event::kJoined)[0]["lobby"], "duel");
  // The second meets it, with or without options; a board player with options does not.
  ASSERT_EQ(lobby->JoinRandom(P(2), "", &duel).result["room"], room);
  EXPECT_EQ(Events(2, wire::room_event::kJoined)[0]["created"], false);
  EXPECT_TRUE(Ask(1, "Spin").ok());  // the duel started: actor 1's turn
  const RoomOptions board100 = Board(100, 2);
  rooms::OpResult board = lobby->JoinRandom(P(3), "", &board100);
  ASSERT_TRUE(board.ok());
  EXPECT_NE(board.result["room"], room);
  EXPECT_EQ(lobby->JoinRandom(P(4), "board:100:2").result["room"], board.result["room"]);

  // A waiting player who leaves (or drops) takes its room with it: nobody meets a ghost.
  ASSERT_TRUE(lobby->JoinRandom(P(5), "duel", &duel).ok());
  ASSERT_TRUE(lobby->Leave(P(5), false).ok());
  EXPECT_EQ(lobby->JoinRandom(P(6), "duel").code, static_cast<int>(RoomError::NoRandomRoom));
  // Options that settle to another lobby than the one named are refused, nothing opened.
  const size_t rooms = lobby->RoomCount();
  EXPECT_EQ(lobby->JoinRandom(P(6), "board:100:2", &duel).code, static_cast<int>(RoomError::BadArguments));
  RoomOptions unknown;
  unknown.logic = "no-such-game";
  EXPECT_EQ(lobby->JoinRandom(P(6), "", &unknown).code, static_cast<int>(RoomError::UnknownLogic));
  EXPECT_EQ(lobby->RoomCount(), rooms);
}

TEST_F(GameLobbiesTest, ARandomJoinNeverLandsInTheSeatAStartedMatchLeftFree) {
  for (int i = 1; i <= 6; ++i) host.balances[Id(i)] = 1000;
  RoomOptions duel;
  duel.logic = DuelLogic::kKind;
  const RoomOptions board = Board(100, 2);
  struct Case {
    const char* what;
    const RoomOptions* options;
    std::string lobby;
    rooms::ConnectionId first, second, late;
  };
  const Case cases[] = {{"duel", &duel, "duel", 1, 2, 3}, {"board", &board, "board:100:2", 4, 5, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rooms::OpResult opened = lobby->JoinRandom(P(c.first), c.lobby, c.options);
    ASSERT_TRUE(opened.ok()) << opened.message;
    ASSERT_EQ(lobby->JoinRandom(P(c.second), c.lobby).result["room"], opened.result["room"]);  // the match starts
    ASSERT_TRUE(lobby->Leave(P(c.second), false).ok());
    // The seat left free is not the late player's: that one waits in a room of its own.
    EXPECT_EQ(lobby->JoinRandom(P(c.late), c.lobby).code, static_cast<int>(RoomError::NoRandomRoom));
    rooms::OpResult waiting = lobby->JoinRandom(P(c.late), c.lobby, c.options);
    ASSERT_TRUE(waiting.ok()) << waiting.message;
    EXPECT_NE(waiting.result["room"], opened.result["room"]);
    EXPECT_EQ(lobby->Join(P(c.late), opened.result["room"]).code, static_cast<int>(RoomError::AlreadyInRoom));
  }
}

TEST_F(GameLobbiesTest, TwoWaitingRandomJoinsAtTheSameMomentMeetInOneRoom) {
  // Each round two players look for a duel on two threads at once: whichever finds the
  // directory first opens the room, the other must be seated in it.
  RoomOptions duel;
  duel.logic = DuelLogic::kKind;
  for (int round = 0; round < 200; ++round) {
    const rooms::ConnectionId a = 1 + 2 * round, b = 2 + 2 * round;
    rooms::OpResult ra, rb;
    std::thread other([&] { rb = lobby->JoinRandom(P(b), "duel", &duel); });
    ra = lobby->JoinRandom(P(a), "duel", &duel);
    other.join();
    ASSERT_TRUE(ra.ok() && rb.ok()) << ra.message << rb.message;
    ASSERT_EQ(ra.result["room"], rb.result["room"]) << "round " << round;
    ASSERT_EQ(lobby->RoomCount(), 1u);
    lobby->Disconnected(a);
    lobby->Disconnected(b);
  }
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
