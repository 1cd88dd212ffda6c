// The duel refereed by the server: turn order, refusals that move nothing, the stop and
// its answer, the below-minimum end, a player leaving, the idle turn, the match log.
#include <gtest/gtest.h>

#include "games_fixture.h"
#include "server/games/duel_logic.h"
#include "server/games/game_errors.h"

namespace khela::games::testing {
namespace {

class DuelTest : public GamesTest {
 protected:
  DuelTest() {
    config.duelPrizes = {10, 20, 50, 100};
    Register();
    host.balances = {{Id(1), 1000}, {Id(2), 1000}};
  }
  void Start() {
    rooms::RoomOptions o;
    o.logic = DuelLogic::kKind;
    CreateOk(1, "duel-room", o);
    JoinOk(2, "duel-room");
  }
  // One spin by `actor` drawing `turns` and segment `item`; the wheel then stops.
  void SpinOk(rooms::ConnectionId actor, int turns, int item, const char* method = "Spin") {
    host.draws = {turns, item};
    rooms::OpResult r = Ask(actor, method);
    ASSERT_TRUE(r.ok()) << r.message;
    Tick(5.0 * turns);
  }
  int64_t Sum() { return host.balances[Id(1)] + host.balances[Id(2)]; }
};

TEST_F(DuelTest, ASeatNeedsTheDuelMinimumHoweverThePlayerComes) {
  struct Case {
    int64_t balance;
    bool seated;
  };
  rooms::RoomOptions o;
  o.logic = DuelLogic::kKind;
  for (const Case c : {Case{0, false}, Case{249, false}, Case{250, true}}) {
    SCOPED_TRACE(c.balance);
    CreateOk(1, "duel-room", o);
    host.balances[Id(2)] = c.balance;
    const rooms::OpResult tries[] = {lobby->Join(P(2), "duel-room"), lobby->JoinRandom(P(2), "duel"),
                                     lobby->JoinRandom(P(2), "", &o), lobby->Create(P(2), "own", o)};
    for (const rooms::OpResult& r : tries) {
      if (c.seated) continue;  // the first seated it; the others find it in a room
      EXPECT_EQ(r.code, Code(GameError::NotEnoughCoins));
      EXPECT_EQ(r.message, "Not enough coins: a duel needs 250 coins");
    }
    EXPECT_EQ(tries[0].ok(), c.seated);
    EXPECT_EQ(lobby->RoomCount(), 1u);
    EXPECT_EQ(lobby->Rooms()[0].playerCount, c.seated ? 2 : 1);
    // A refused player started nothing and moved nothing.
    EXPECT_EQ(host.balances[Id(2)], c.balance);
    EXPECT_EQ(Ask(1, "Spin").code, c.seated ? 0 : Code(GameError::NotStarted));
    lobby->Disconnected(1);
    lobby->Disconnected(2);
    pushed.clear();
  }
  // The minimum is the server's setting.
  config.duelMinimumBalance = 10;
  Register();
  CreateOk(1, "duel-room", o);
  host.balances[Id(2)] = 10;
  EXPECT_TRUE(lobby->Join(P(2), "duel-room").ok());
}

TEST_F(DuelTest, SpinsAlternateFromTheFirstPlayerAndTheServerDrawsAndBooks) {
  Start();
  EXPECT_EQ(Ask(2, "Spin").code, Code(GameError::NotYourTurn));
  host.draws = {2, 3};
  ASSERT_TRUE(Ask(1, "Spin").ok());
  // randomTime 1..3, itemNumber over the four prizes, from the server's draws.
  EXPECT_EQ(host.drawRanges, (std::vector<std::pair<int, int>>{{1, 3}, {0, 3}}));
  for (rooms::ConnectionId c : {1, 2})
    EXPECT_EQ(Sent(c, "SpinServer"), (std::vector<wire::RpcArgs>{{2, 3, 1, 100, 1}}));
  EXPECT_EQ(host.balances[Id(1)], 1100);
  EXPECT_EQ(host.balances[Id(2)], 900);
  ASSERT_EQ(host.moves.size(), 1u);
  EXPECT_EQ(host.moves[0].reason, "duel.spin");
  // The match's tag from the host makes the reference unique beyond this room's name.
  EXPECT_EQ(host.moves[0].reference, "duel-room#t1:spin1");

  // The wheel turns 10 s: the next spin waits for it; the spinner has no second one.
  Tick(9.9);
  EXPECT_EQ(Ask(2, "Spin").code, Code(GameError::StillSpinning));
  Tick(0.1);
  EXPECT_EQ(Ask(1, "Spin").code, Code(GameError::NotYourTurn));
  EXPECT_EQ(host.moves.size(), 1u);  // refusals moved nothing
  SpinOk(2, 1, 0);
  EXPECT_EQ(host.balances[Id(2)], 910);
  EXPECT_EQ(Ask(2, "Spin").code, Code(GameError::NotYourTurn));
  EXPECT_EQ(Sum(), 2000);
}

TEST_F(DuelTest, AStopGivesOneLastSpinEachThenTheResultWhenTheWheelStops) {
  Start();
  EXPECT_EQ(Ask(1, "Stop").code, Code(GameError::StopTooEarly));
  SpinOk(1, 1, 0);
  EXPECT_EQ(Ask(2, "Stop").code, Code(GameError::StopTooEarly));
  SpinOk(2, 1, 1);
  SpinOk(1, 1, 2, "Stop");
  EXPECT_EQ(Sent(2, "OtherWanna"), (std::vector<wire::RpcArgs>{{1}}));
  EXPECT_TRUE(Sent(1, "Result").empty());
  host.draws = {3, 3};
  ASSERT_TRUE(Ask(2, "Spin").ok());  // the answer
  EXPECT_EQ(Ask(1, "Spin").code, Code(GameError::Ended));
  EXPECT_EQ(Ask(2, "Stop").code, Code(GameError::Ended));
  EXPECT_EQ(host.moves.size(), 4u);
  Tick(14.9);
  EXPECT_TRUE(Sent(1, "Result").empty());  // the answering wheel still turns
  Tick(0.1);
  for (rooms::ConnectionId c : {1, 2})
    EXPECT_EQ(Sent(c, "Result"), (std::vector<wire::RpcArgs>{{std::string("stop"), 4}}));
  Tick(60);
  EXPECT_EQ(Sent(1, "Result").size(), 1u);
  EXPECT_EQ(host.moves.size(), 4u);  // no idle spin after the end
  // 1: +10 -20 +50 -100; the record is the first player's.
  EXPECT_EQ(host.balances[Id(1)], 940);
  EXPECT_EQ(host.matchLogs, (std::map<std::string, std::string>{
                                {Id(1) + "Vs" + Id(2), R"({"MyName":")" + Id(1) + R"(","OtherName":")" + Id(2) +
                                                           R"(","MyCoin":940})"}}));
}

TEST_F(DuelTest, ABalanceBelowTheMinimumEndsFromTheSecondSpinOn) {
  struct Case {
    const char* name;
    int64_t first, second;  // balances at the start
    std::vector<int> items;  // segments of the spins, alternating from the first player
    int endsAfter;           // spin after which the duel ends; 0: still running
  };
  const Case cases[] = {
      // 250 + 10 = 260, then the second player wins 20: 240 at the first player's turn.
      {"below after the second spin", 250, 300, {0, 1}, 2},
      // The second player falls to 245 after the first spin: no end yet.
      {"not after the first", 1000, 255, {0}, 0},
      {"then after the next", 1000, 255, {0, 0, 1}, 3},
      {"exactly the minimum goes on", 250, 1000, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.balances = {{Id(1), c.first}, {Id(2), c.second}};
    lobby->Disconnected(1);
    lobby->Disconnected(2);
    pushed.clear();
    host.matchLogs.clear();
    Start();
    for (size_t i = 0; i < c.items.size(); ++i) SpinOk(i % 2 == 0 ? 1 : 2, 1, c.items[i]);
    const bool ended = !Sent(1, "Result").empty();
    EXPECT_EQ(ended, c.endsAfter != 0);
    if (ended) {
      EXPECT_EQ(Sent(2, "Result"), (std::vector<wire::RpcArgs>{{std::string("balance"), c.endsAfter}}));
      EXPECT_EQ(Ask(c.items.size() % 2 == 0 ? 1 : 2, "Spin").code, Code(GameError::Ended));
      EXPECT_EQ(host.matchLogs.size(), 1u);
    }
  }
}

TEST_F(DuelTest, APrizeOverTheLosersBalanceMovesWhatItHas) {
  Start();
  host.balances[Id(2)] = 30;  // spent elsewhere after taking the seat
  SpinOk(1, 1, 3);  // 100 drawn
  EXPECT_EQ(Sent(2, "SpinServer"), (std::vector<wire::RpcArgs>{{1, 3, 1, 30, 1}}));
  EXPECT_EQ(host.balances[Id(2)], 0);
  EXPECT_EQ(Sum(), 1030);
  SpinOk(2, 1, 0);
  SpinOk(1, 1, 1);  // nothing left to move: the balance stays 0
  EXPECT_GE(host.balances[Id(2)], 0);
  EXPECT_EQ(Sum(), 1030);
}

TEST_F(DuelTest, ThePlayerWhoStaysGetsOneLastSpinAndWritesTheLog) {
  for (rooms::ConnectionId leaver : {2, 1}) {
    SCOPED_TRACE(leaver);
    const rooms::ConnectionId stayer = 3 - leaver;
    lobby->Disconnected(1);
    lobby->Disconnected(2);
    pushed.clear();
    host.matchLogs.clear();
    host.balances = {{Id(1), 1000}, {Id(2), 1000}};
    Start();
    SpinOk(1, 1, 0);  // the second player's turn now
    ASSERT_TRUE(lobby->Leave(P(leaver), false).ok());
    host.draws = {1, 2};
    ASSERT_TRUE(Ask(stayer, "Spin").ok());
    EXPECT_EQ(host.balances[Id(leaver)], leaver == 2 ? 940 : 960);  // the last spin is the leaver's loss
    EXPECT_EQ(Ask(stayer, "Spin").code, Code(GameError::Ended));
    Tick(5);
    EXPECT_EQ(Sent(stayer, "Result"), (std::vector<wire::RpcArgs>{{std::string("left"), 2}}));
    ASSERT_EQ(host.matchLogs.size(), 1u);
    EXPECT_EQ(host.matchLogs.begin()->first, Id(stayer) + "Vs" + Id(leaver));
  }
}

TEST_F(DuelTest, AThirdPlayerFindsTheDuelFullAndALeaverMidSpinLeavesTheStayerOneSpinAfterIt) {
  host.balances[Id(3)] = 1000;
  Start();
  EXPECT_EQ(lobby->Join(P(3), "duel-room").code, static_cast<int>(wire::RoomError::Full));
  EXPECT_EQ(lobby->JoinRandom(P(3), "duel").code, static_cast<int>(wire::RoomError::NoRandomRoom));
  host.draws = {3, 0};
  ASSERT_TRUE(Ask(1, "Spin").ok());  // a 15 s wheel
  Tick(1);
  ASSERT_TRUE(lobby->Leave(P(2), false).ok());
  EXPECT_EQ(Ask(1, "Spin").code, Code(GameError::StillSpinning));
  Tick(14);
  host.draws = {1, 1};
  ASSERT_TRUE(Ask(1, "Stop").ok());  // the last spin, by either button
  EXPECT_EQ(host.balances[Id(2)], 970);
  EXPECT_EQ(Ask(1, "Spin").code, Code(GameError::Ended));
}

TEST_F(DuelTest, BeforeTheSecondPlayerNothingStartsAndNothingIsDecided) {
  rooms::RoomOptions o;
  o.logic = DuelLogic::kKind;
  CreateOk(1, "alone", o);
  EXPECT_EQ(Ask(1, "Spin").code, Code(GameError::NotStarted));
  EXPECT_EQ(Ask(1, "Spin", {1}).code, static_cast<int>(wire::RoomError::BadArguments));
  EXPECT_EQ(Ask(1, "Jump").code, static_cast<int>(wire::RoomError::BadArguments));
  Tick(120);
  EXPECT_TRUE(host.moves.empty());
  EXPECT_TRUE(Calls(1).empty());
}

TEST_F(DuelTest, AnIdleTurnIsSpunByTheServerAfterItsCountdown) {
  Start();
  Tick(0.2);
  EXPECT_EQ(Sent(2, "Countdown"), (std::vector<wire::RpcArgs>{{1, 30}}));
  Tick(19.7);  // 10.1 s left
  EXPECT_EQ(Sent(2, "Countdown").size(), 1u);
  Tick(0.2);
  Tick(1.0);
  EXPECT_EQ(Sent(2, "Countdown"), (std::vector<wire::RpcArgs>{{1, 30}, {1, 10}, {1, 9}}));
  EXPECT_TRUE(Sent(2, "SpinServer").empty());
  host.draws = {1, 0};
  Tick(8.8);
  EXPECT_TRUE(Sent(2, "SpinServer").empty());
  Tick(0.2);  // 30 s
  EXPECT_EQ(Sent(2, "SpinServer"), (std::vector<wire::RpcArgs>{{1, 0, 1, 10, 1}}));
  EXPECT_EQ(stats->idleTurns.load(), 1u);
  // The second player's clock starts when the wheel stops (5 s later).
  host.draws = {1, 0};
  Tick(5 + 29.9);
  EXPECT_EQ(Sent(2, "SpinServer").size(), 1u);
  Tick(0.2);
  EXPECT_EQ(Sent(2, "SpinServer").size(), 2u);
}

}  // namespace
}  // namespace khela::games::testing
