// The board match refereed by the server: stakes held and paid once, the throw and move
// rules on its model, refusals that change nothing, a player leaving, idle turns and the
// lockstep hash check.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "games_fixture.h"
#include "rules/board_rules.h"
#include "server/games/board_logic.h"
#include "server/games/game_errors.h"

namespace khela::games::testing {
namespace {

using rules::Colour;

class BoardTest : public GamesTest {
 protected:
  BoardTest() {
    for (int i = 1; i <= 4; ++i) host.balances[Id(i)] = 500;
  }
  void Start(int players = 2, int64_t stake = 100) {
    rooms::RoomOptions o;
    o.logic = BoardLogic::kKind;
    o.stake = stake;
    o.maxPlayers = players;
    CreateOk(1, "board-room", o);
    for (int i = 2; i <= players; ++i) JoinOk(i, "board-room");
  }
  rooms::OpResult Roll(rooms::ConnectionId who, int face) {
    host.draws = {face};
    return Ask(who, "Roll");
  }
  rooms::OpResult Move(rooms::ConnectionId who, int token) { return Ask(who, "Move", {token, 1.5f, -2.0f}); }
  int64_t Sum() {
    int64_t s = 0;
    for (auto& [id, b] : host.balances) s += b;
    for (auto& [pot, b] : host.pots) s += b;
    return s;
  }
};

TEST_F(BoardTest, TheStakeIsHeldAtTheStartAndThePotPaidOnceToThePlayerWhoStays) {
  Start();
  EXPECT_EQ(host.balances[Id(1)], 400);
  EXPECT_EQ(host.balances[Id(2)], 400);
  ASSERT_EQ(host.pots.size(), 1u);
  EXPECT_EQ(host.pots.begin()->second, 200);
  EXPECT_EQ(Sent(2, "Start"), (std::vector<wire::RpcArgs>{{2, 100}}));
  ASSERT_TRUE(lobby->Leave(P(2), false).ok());
  EXPECT_EQ(Sent(1, "Result"), (std::vector<wire::RpcArgs>{{1, 200, std::string("left")}}));
  EXPECT_EQ(host.balances[Id(1)], 600);  // v + s
  EXPECT_EQ(host.balances[Id(2)], 400);  // paid its stake
  EXPECT_TRUE(host.pots.empty());
  // Nothing more is decided or paid, whoever comes and goes.
  JoinOk(3, "board-room");
  ASSERT_TRUE(lobby->Leave(P(3), false).ok());
  EXPECT_EQ(Roll(1, 6).code, Code(GameError::Ended));
  Tick(120);
  EXPECT_EQ(Sent(1, "Result").size(), 1u);
  EXPECT_EQ(host.balances[Id(1)], 600);
}

TEST_F(BoardTest, AStoppingServerDecidesNothingAndLeavesThePotOpen) {
  Start();
  lobby->BeginShutdown();
  lobby->Disconnected(2);
  lobby->Disconnected(1);
  EXPECT_TRUE(Sent(1, "Result").empty());
  EXPECT_EQ(host.pots.size(), 1u);  // goes back to both at the next start
  EXPECT_EQ(host.balances[Id(1)], 400);
}

TEST_F(BoardTest, AStakeLobbySeatsOnlyAPlayerWhoCoversTheStake) {
  struct Case {
    const char* what;
    std::optional<int64_t> balance;  // nullopt: no record at all
    bool seated;
  };
  const Case cases[] = {{"one short", 99, false}, {"exactly the stake", 100, true}, {"no record", std::nullopt, false}};
  rooms::RoomOptions o;
  o.logic = BoardLogic::kKind;
  o.stake = 100;
  o.maxPlayers = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CreateOk(1, "board-room", o);
    host.noRecord.clear();
    if (c.balance) host.balances[Id(2)] = *c.balance;
    else host.noRecord.insert(Id(2));
    const rooms::OpResult tries[] = {lobby->Join(P(2), "board-room"), lobby->JoinRandom(P(2), "board:100:3"),
                                     lobby->JoinRandom(P(2), "", &o), lobby->Create(P(2), "own", o)};
    for (const rooms::OpResult& r : tries) {
      if (c.seated) {
        EXPECT_TRUE(r.ok() || r.code == static_cast<int>(wire::RoomError::AlreadyInRoom)) << r.message;
        continue;
      }
      EXPECT_EQ(r.code, Code(GameError::NotEnoughCoins));
      EXPECT_EQ(r.message, "Not enough coins for the stake");
    }
    if (!c.seated) {
      EXPECT_EQ(lobby->RoomCount(), 1u);
      EXPECT_EQ(lobby->Rooms()[0].playerCount, 1);
      EXPECT_TRUE(Events(2, wire::room_event::kJoined).empty());
    } else {
      EXPECT_EQ(lobby->Rooms()[0].playerCount, 2);
    }
    lobby->Disconnected(1);
    lobby->Disconnected(2);
    pushed.clear();
  }
  // An uncovered stake never even opens a waiting room: nothing is held, nobody moved.
  EXPECT_TRUE(host.pots.empty());
  EXPECT_EQ(host.balances[Id(1)], 500);
}

TEST_F(BoardTest, ABalanceThatFellShortAfterItsSeatHoldsNothingAndStartsNothing) {
  rooms::RoomOptions o;
  o.logic = BoardLogic::kKind;
  o.stake = 100;
  o.maxPlayers = 3;
  CreateOk(1, "board-room", o);
  JoinOk(2, "board-room");
  host.balances[Id(2)] = 99;  // spent elsewhere while the room filled
  JoinOk(3, "board-room");
  EXPECT_EQ(host.balances[Id(1)], 500);
  EXPECT_EQ(host.balances[Id(2)], 99);
  EXPECT_EQ(host.balances[Id(3)], 500);
  EXPECT_EQ(Sent(1, "Refused"), (std::vector<wire::RpcArgs>{{std::string("Not enough coins for the stake"), 2}}));
  EXPECT_EQ(Roll(1, 6).code, Code(GameError::NotStarted));
  ASSERT_TRUE(lobby->Leave(P(2), false).ok());
  EXPECT_TRUE(Sent(1, "Result").empty());
  EXPECT_EQ(host.balances[Id(1)], 500);
}

TEST_F(BoardTest, ThrowsAndMovesFollowTheRulesAndIllegalOnesChangeNothing) {
  Start();
  EXPECT_EQ(Roll(2, 6).code, Code(GameError::NotYourTurn));
  EXPECT_EQ(Move(1, 0).code, Code(GameError::ThrowFirst));
  ASSERT_TRUE(Roll(1, 6).ok());  // four tokens may leave home: a choice
  for (rooms::ConnectionId c : {1, 2}) EXPECT_EQ(Sent(c, "RPCRoll"), (std::vector<wire::RpcArgs>{{6, 0, 1}}));
  EXPECT_EQ(Roll(1, 6).code, Code(GameError::ChooseFirst));
  EXPECT_EQ(Move(2, 0).code, Code(GameError::NotYourTurn));
  // A token outside 0 to 3 is not a token at all: bad arguments, not a refused move.
  for (int token : {-1, 4, 1000})
    EXPECT_EQ(Move(1, token).code, static_cast<int>(wire::RoomError::BadArguments)) << token;
  EXPECT_EQ(Ask(1, "Move", {0}).code, static_cast<int>(wire::RoomError::BadArguments));
  ASSERT_TRUE(Move(1, 2).ok());
  // The move goes to the other device only, with the tap's point.
  EXPECT_EQ(Sent(2, "SendToken"), (std::vector<wire::RpcArgs>{{1.5f, -2.0f, 2, 1}}));
  EXPECT_TRUE(Sent(1, "SendToken").empty());
  // A six throws again; a lone movable token is played by the server at once.
  ASSERT_TRUE(Roll(1, 3).ok());
  EXPECT_EQ(Move(1, 2).code, Code(GameError::NotYourTurn));  // 3 moved token 2 and passed the turn
  EXPECT_TRUE(Sent(2, "SendToken").size() == 1);
  EXPECT_EQ(Sent(1, "Turn").back(), (wire::RpcArgs{static_cast<int>(Colour::Green), 3}));
  // Green has nothing out: a 4 passes the turn back.
  ASSERT_TRUE(Roll(2, 4).ok());
  EXPECT_EQ(Roll(2, 6).code, Code(GameError::NotYourTurn));
  // Token 2 stands on path index 3; a 5 may move it, not a token at home.
  ASSERT_TRUE(Roll(1, 5).ok());
  EXPECT_EQ(Move(1, 2).code, Code(GameError::NotYourTurn));  // lone again: played already
  EXPECT_EQ(Sent(2, "Turn").back(), (wire::RpcArgs{static_cast<int>(Colour::Green), 5}));
}

TEST_F(BoardTest, ThreeSixesInARowPassTheTurn) {
  Start();
  ASSERT_TRUE(Roll(1, 6).ok());
  ASSERT_TRUE(Move(1, 0).ok());
  ASSERT_TRUE(Roll(1, 6).ok());
  ASSERT_TRUE(Move(1, 1).ok());
  ASSERT_TRUE(Roll(1, 6).ok());  // the third: nothing moves
  EXPECT_EQ(Move(1, 2).code, Code(GameError::NotYourTurn));
  EXPECT_TRUE(Roll(2, 1).ok());
}

// Plays a whole match with the first legal token each time, faces from a seeded stream.
TEST_F(BoardTest, AMatchPlayedToItsEndIsDecidedOnceAndPaysOnce) {
  Start();
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> face(1, 6);
  const int64_t before = Sum();
  int steps = 0;
  while (Sent(1, "Result").empty() && steps++ < 20000) {
    const std::string last = LastMethod(1);
    const auto turn = Sent(1, "Turn").back();
    const rooms::ConnectionId who = std::get<int32_t>(turn[0]) == static_cast<int>(Colour::Blue) ? 1 : 2;
    if (last == "Turn") {
      ASSERT_TRUE(Roll(who, face(gen)).ok());
    } else {
      bool moved = false;
      for (int t = 0; t < 4 && !moved; ++t) moved = Move(who, t).ok();
      ASSERT_TRUE(moved) << "no token could play after " << last;
    }
    EXPECT_EQ(Sum(), before);
  }
  const auto results = Sent(2, "Result");
  ASSERT_EQ(results.size(), 1u);
  const int winner = std::get<int32_t>(results[0][0]);
  EXPECT_EQ(results[0][2], wire::RpcArg(std::string("finish")));
  EXPECT_EQ(host.balances[Id(winner)], 600);
  EXPECT_EQ(host.balances[Id(3 - winner)], 400);
  ASSERT_TRUE(lobby->Leave(P(3 - winner), false).ok());
  EXPECT_EQ(Sent(2 == winner ? 2 : 1, "Result").size(), 1u);
  EXPECT_EQ(host.balances[Id(winner)], 600);
}

TEST_F(BoardTest, WithFourPlayersALeaverIsSkippedAndTheLastOneWins) {
  Start(4, 50);
  EXPECT_EQ(host.pots.begin()->second, 200);
  // Actors 1..4 play Blue, Green, Red, Yellow; turns go Blue, Red, Green, Yellow.
  ASSERT_TRUE(Roll(1, 2).ok());
  EXPECT_EQ(Sent(1, "Turn").back().at(0), wire::RpcArg(static_cast<int>(Colour::Red)));
  ASSERT_TRUE(lobby->Leave(P(3), false).ok());  // Red leaves on its turn
  EXPECT_EQ(Sent(1, "Turn").back().at(0), wire::RpcArg(static_cast<int>(Colour::Green)));
  ASSERT_TRUE(lobby->Leave(P(1), false).ok());
  EXPECT_TRUE(Sent(2, "Result").empty());
  ASSERT_TRUE(lobby->Leave(P(4), false).ok());
  EXPECT_EQ(Sent(2, "Result"), (std::vector<wire::RpcArgs>{{2, 200, std::string("left")}}));
  EXPECT_EQ(host.balances[Id(2)], 650);
}

TEST_F(BoardTest, AnIdleTurnIsThrownAndItsFirstOfferedTokenPlayedByTheServer) {
  Start();
  host.draws = {6};
  Tick(29.9);
  EXPECT_TRUE(Sent(2, "RPCRoll").empty());
  EXPECT_EQ(Sent(2, "Countdown").front(), (wire::RpcArgs{1, 30}));
  Tick(0.2);
  EXPECT_EQ(Sent(2, "RPCRoll"), (std::vector<wire::RpcArgs>{{6, 0, 1}}));
  Tick(29.9);
  EXPECT_TRUE(Sent(2, "SendToken").empty());
  Tick(0.2);
  // The server's own move goes to every device.
  for (rooms::ConnectionId c : {1, 2})
    EXPECT_EQ(Sent(c, "SendToken"), (std::vector<wire::RpcArgs>{{0.0f, 0.0f, 0, 1}}));
  EXPECT_EQ(stats->idleTurns.load(), 2u);
  EXPECT_EQ(Roll(1, 1).code, 0);  // the six earned Blue another throw
}

TEST_F(BoardTest, ADeviceHashThatDiffersIsCountedAndLogged) {
  Start();
  ASSERT_TRUE(Roll(1, 6).ok());
  ASSERT_TRUE(Move(1, 1).ok());
  rules::Board expected;
  expected.places[0][1] = 0;
  const auto good = static_cast<int32_t>(rules::StateHash(expected));
  const auto opening = static_cast<int32_t>(rules::StateHash(rules::Board{}));
  struct Case {
    rooms::ConnectionId who;
    int throwNumber;
    int32_t hash;
    int code;
  };
  const Case cases[] = {
      {1, 1, good, 0}, {2, 0, opening, 0}, {2, 1, good + 1, 0},
      {1, 7, good, static_cast<int>(wire::RoomError::BadArguments)},  // not thrown yet: unchecked
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(c.who, "Hash", {c.throwNumber, c.hash}).code, c.code);
  EXPECT_EQ(stats->hashChecks.load(), 3u);
  EXPECT_EQ(stats->hashMismatches.load(), 1u);
  EXPECT_NE(stats->MetricsText().find("khela_board_hash_mismatches_total 1\n"), std::string::npos);
}

TEST_F(BoardTest, AHashOfAThrowNoLongerKeptIsTakenUnchecked) {
  Start();
  // Ones move nothing from home: each throw passes the turn, and the server keeps the
  // hashes of the last 64 only.
  const int throws = 70;
  for (int i = 0; i < throws; ++i) ASSERT_TRUE(Roll(i % 2 == 0 ? 1 : 2, 1).ok()) << i;
  const auto opening = static_cast<int32_t>(rules::StateHash(rules::Board{}));
  struct Case {
    int throwNumber;
    int code;
  };
  const Case cases[] = {
      {0, 0},                                                          // long gone: unchecked
      {throws, 0},                                                     // the last: checked
      {throws + 1, static_cast<int>(wire::RoomError::BadArguments)},  // not thrown yet
      {-1, static_cast<int>(wire::RoomError::BadArguments)},
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(1, "Hash", {c.throwNumber, opening}).code, c.code) << c.throwNumber;
  EXPECT_EQ(stats->hashChecks.load(), 1u);
  EXPECT_EQ(stats->hashMismatches.load(), 0u);
}

}  // namespace
}  // namespace khela::games::testing
