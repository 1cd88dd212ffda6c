// A match player whose link drops keeps its seat for the grace time: the others hear it
// is away and back, the server plays its missed turns, and on its return it gets what
// it missed and goes on in step; a late return, another player or a sign-out take the
// leave rules instead.
#include <gtest/gtest.h>

#include "games_fixture.h"
#include "rules/board_rules.h"
#include "server/games/board_logic.h"
#include "server/games/duel_logic.h"

namespace khela::games::testing {
namespace {

using rooms::Caller;
using rooms::ConnectionId;
using rooms::OpResult;

constexpr ConnectionId kBack = 7;  // the dropped player's new connection

class SeatResumeTest : public GamesTest {
 protected:
  SeatResumeTest() {
    limits.seatGraceSeconds = 30;
    Remake(limits);
    config.duelPrizes = {10, 20, 50, 100};
    config.idleSeconds = 10;
    Register();
    for (int i = 1; i <= 4; ++i) host.balances[Id(i)] = 1000;
  }
  void Rebuild() {
    Remake(limits);
    Register();
  }
  void StartDuel() {
    rooms::RoomOptions o;
    o.logic = DuelLogic::kKind;
    CreateOk(1, "room", o);
    JoinOk(2, "room");
  }
  void StartBoard() {
    rooms::RoomOptions o;
    o.logic = BoardLogic::kKind;
    o.stake = 100;
    o.maxPlayers = 2;
    CreateOk(1, "room", o);
    JoinOk(2, "room");
  }
  // Player 2 on its new connection.
  static Caller Back() { return Caller{kBack, Id(2)}; }
  OpResult AskAs(const Caller& c, const std::string& method, wire::RpcArgs args = {}) {
    return lobby->Request(c, method, wire::EncodeArgs(args));
  }
  // What player 2's device saw over both its links, in order.
  std::vector<wire::RpcArgs> SeenBy2(const std::string& method) {
    auto seen = Sent(2, method);
    for (auto& a : Sent(kBack, method)) seen.push_back(a);
    return seen;
  }
  int64_t Total() {
    int64_t s = 0;
    for (auto& [id, b] : host.balances) s += b;
    for (auto& [pot, b] : host.pots) s += b;
    return s;
  }
};

TEST_F(SeatResumeTest, ADuelPlayerWhoDropsAndReturnsInTimeEndsInStepWithTheLedger) {
  StartDuel();
  host.draws = {1, 3};
  ASSERT_TRUE(Ask(1, "Spin").ok());
  Tick(5);
  lobby->Disconnected(2);
  ASSERT_EQ(Events(1, wire::room_event::kPlayerAway).size(), 1u);
  const json away = Events(1, wire::room_event::kPlayerAway)[0];
  EXPECT_EQ(away["actor"], 2);
  EXPECT_EQ(away["seconds"], 30);
  EXPECT_TRUE(Events(1, wire::room_event::kPlayerLeft).empty());
  EXPECT_EQ(lobby->Rooms()[0].playerCount, 2);
  // The away player's turn runs on its clock and the server spins it.
  host.draws = {2, 1};
  Tick(10.1);
  ASSERT_EQ(Sent(1, "SpinServer").size(), 2u);
  EXPECT_EQ(Sent(1, "SpinServer")[1][2], wire::RpcArg(2));
  Tick(10);

  OpResult back = lobby->Join(Back(), "room");
  ASSERT_TRUE(back.ok()) << back.message;
  EXPECT_EQ(back.result["actor"], 2);
  EXPECT_EQ(back.result["resumed"], true);
  ASSERT_FALSE(pushed[kBack].empty());
  EXPECT_EQ(pushed[kBack][0]["event"], wire::room_event::kJoined);
  EXPECT_EQ(pushed[kBack][0]["resumed"], true);
  ASSERT_EQ(Events(1, wire::room_event::kPlayerBack).size(), 1u);
  // What it missed came with its return: the server's spin for it and the current turn.
  EXPECT_EQ(SeenBy2("SpinServer"), Sent(1, "SpinServer"));
  EXPECT_EQ(Sent(kBack, "Countdown").back(), Sent(1, "Countdown").back());

  // It goes on in step: one more spin each, its stop, the answer.
  host.draws = {1, 0};
  ASSERT_TRUE(Ask(1, "Spin").ok());
  Tick(5);
  host.draws = {1, 2};
  ASSERT_TRUE(AskAs(Back(), "Stop").ok());
  Tick(5);
  host.draws = {1, 1};
  ASSERT_TRUE(Ask(1, "Spin").ok());
  Tick(5);
  ASSERT_EQ(Sent(1, "Result").size(), 1u);
  for (const char* method : {"SpinServer", "OtherWanna", "Result"}) {
    SCOPED_TRACE(method);
    EXPECT_EQ(SeenBy2(method), Sent(1, method));
  }
  // The ledger agrees with the spins both devices saw.
  int64_t balance1 = 1000;
  for (const auto& spin : Sent(1, "SpinServer")) {
    const int moved = std::get<int32_t>(spin[3]);
    balance1 += std::get<int32_t>(spin[2]) == 1 ? moved : -moved;
  }
  EXPECT_EQ(host.balances[Id(1)], balance1);
  EXPECT_EQ(host.balances[Id(1)] + host.balances[Id(2)], 2000);
  EXPECT_EQ(host.moves.size(), Sent(1, "SpinServer").size());
}

TEST_F(SeatResumeTest, ABoardPlayerWhoDropsAndReturnsInTimeHasTheSameBoard) {
  StartBoard();
  host.draws = {6};
  ASSERT_TRUE(Ask(1, "Roll").ok());
  ASSERT_TRUE(Ask(1, "Move", {1, 1.5f, -2.0f}).ok());
  lobby->Disconnected(2);
  // Blue's lone token moves by itself; Green's idle throw is the server's.
  host.draws = {3};
  ASSERT_TRUE(Ask(1, "Roll").ok());
  host.draws = {4};
  Tick(10.1);
  ASSERT_EQ(Sent(1, "RPCRoll").size(), 3u);

  ASSERT_TRUE(lobby->Join(Back(), "room").ok());
  for (const char* method : {"RPCRoll", "Turn"}) {
    SCOPED_TRACE(method);
    EXPECT_EQ(SeenBy2(method), Sent(1, method));
  }
  // Both boards hash as the server's after the last throw.
  rules::Board board;
  board.places[0][1] = 3;
  const auto hash = static_cast<int32_t>(rules::StateHash(board));
  ASSERT_TRUE(AskAs(Back(), "Hash", {3, hash}).ok());
  ASSERT_TRUE(Ask(1, "Hash", {3, hash}).ok());
  EXPECT_EQ(stats->hashChecks.load(), 2u);
  EXPECT_EQ(stats->hashMismatches.load(), 0u);
  // Blue leaves: the returned player wins the pot, paid once.
  ASSERT_TRUE(lobby->Leave(P(1), false).ok());
  EXPECT_EQ(Sent(kBack, "Result"), (std::vector<wire::RpcArgs>{{2, 200, std::string("left")}}));
  EXPECT_EQ(host.balances[Id(2)], 1100);
  EXPECT_EQ(host.balances[Id(1)], 900);
  EXPECT_TRUE(host.pots.empty());
  EXPECT_EQ(Total(), 4000);
}

TEST_F(SeatResumeTest, ALateReturnIsRefusedAndThePlayerLeftRulesApply) {
  struct Case {
    const char* name;
    bool board;
    bool tickFirst;     // the lobby's tick gave the seat up before the return
    size_t missedCap;   // events a held seat keeps
    int relayedCalls;   // calls the other player sends meanwhile
    double away;        // seconds before the return
  };
  const Case cases[] = {
      {"duel, ticked", false, true, 1024, 0, 30.5},
      {"duel, no tick yet", false, false, 1024, 0, 30.5},
      {"board, ticked", true, true, 1024, 0, 30.5},
      {"too much missed", false, true, 2, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    limits.maxMissedEvents = c.missedCap;
    Rebuild();
    pushed.clear();
    host.pots.clear();
    for (int i = 1; i <= 4; ++i) host.balances[Id(i)] = 1000;
    c.board ? StartBoard() : StartDuel();
    lobby->Disconnected(2);
    for (int i = 0; i < c.relayedCalls; ++i) ASSERT_TRUE(lobby->Call(P(1), 5, "Chat", Args({i})).ok());
    if (c.tickFirst) {
      Tick(c.away);
      EXPECT_EQ(Events(1, wire::room_event::kPlayerLeft).size(), 1u);
    } else {
      now += c.away;
    }
    const auto before = host.balances;
    OpResult late = lobby->Join(Back(), "room");
    EXPECT_EQ(late.code, static_cast<int>(wire::RoomError::SeatGone));
    EXPECT_FALSE(late.ok());
    EXPECT_TRUE(pushed[kBack].empty());
    if (c.tickFirst) {
      EXPECT_EQ(host.balances, before);  // the refusal itself moved nothing
    }
    // The seat went the leave's way: the stayer alone, the others told once.
    EXPECT_EQ(Events(1, wire::room_event::kPlayerLeft).size(), 1u);
    EXPECT_EQ(lobby->Rooms()[0].playerCount, 1);
    EXPECT_EQ(lobby->Join(Back(), "room").code, static_cast<int>(wire::RoomError::SeatGone));
    if (c.board) {
      EXPECT_EQ(Sent(1, "Result"), (std::vector<wire::RpcArgs>{{1, 200, std::string("left")}}));
      EXPECT_TRUE(host.pots.empty());
    } else {
      // The stayer's last spin (its own or the idle one), then the result.
      Tick(11);
      Tick(16);
      ASSERT_EQ(Sent(1, "Result").size(), 1u);
      EXPECT_EQ(Sent(1, "Result")[0][0], wire::RpcArg(std::string("left")));
    }

    EXPECT_EQ(Total(), 4000);
    lobby->Disconnected(1);
  }
}

TEST_F(SeatResumeTest, OnlyTheSeatsOwnPlayerTakesItBackAndOnlyWhenItsLinkIsLost) {
  StartDuel();
  // Its link still up: a second connection of the player gets no second seat.
  EXPECT_EQ(lobby->Join(Back(), "room").code, static_cast<int>(wire::RoomError::AlreadyInRoom));
  lobby->Disconnected(2);
  // Another player cannot take the held seat, by name or at random.
  EXPECT_EQ(lobby->Join(P(3), "room").code, static_cast<int>(wire::RoomError::Full));
  rooms::RoomOptions duel;
  duel.logic = DuelLogic::kKind;
  ASSERT_TRUE(lobby->JoinRandom(P(4), "", &duel).ok());
  EXPECT_EQ(lobby->Rooms().size(), 2u);  // it waits in a room of its own
  EXPECT_EQ(Events(1, wire::room_event::kPlayerEntered).size(), 1u);  // player 2's entry only
  EXPECT_TRUE(Events(1, wire::room_event::kPlayerBack).empty());
  EXPECT_EQ(Ask(3, "Spin").code, static_cast<int>(wire::RoomError::NotInRoom));
  const int gone = static_cast<int>(wire::RoomError::SeatGone);
  EXPECT_EQ(lobby->ResumeSeat(P(3), "room").code, gone);
  EXPECT_EQ(lobby->ResumeSeat(Back(), "no-such-room").code, gone);
  EXPECT_TRUE(pushed[3].empty() || Events(3, wire::room_event::kJoined).empty());
  // The owner still can, once.
  OpResult back = lobby->ResumeSeat(Back(), "room");
  ASSERT_TRUE(back.ok()) << back.message;
  EXPECT_EQ(back.result["actor"], 2);
  EXPECT_EQ(lobby->ResumeSeat(Caller{8, Id(2)}, "room").code, static_cast<int>(wire::RoomError::AlreadyInRoom));
  EXPECT_EQ(Events(1, wire::room_event::kPlayerBack).size(), 1u);
}

TEST_F(SeatResumeTest, NoSeatIsHeldForASignOutBeforeTheStartOrWithoutGrace) {
  struct Case {
    const char* name;
    double grace;
    bool signOut;
    bool started;
  };
  const Case cases[] = {
      {"sign-out", 30, true, true},
      {"waiting for an opponent", 30, false, false},
      {"no grace time", 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    limits.seatGraceSeconds = c.grace;
    Rebuild();
    pushed.clear();
    rooms::RoomOptions o;
    o.logic = DuelLogic::kKind;
    CreateOk(1, "room", o);
    if (c.started) JoinOk(2, "room");
    const ConnectionId dropped = c.started ? 2 : 1;
    lobby->Disconnected(dropped, !c.signOut);
    EXPECT_TRUE(Events(1, wire::room_event::kPlayerAway).empty());
    EXPECT_EQ(lobby->ResumeSeat(Back(), "room").code, static_cast<int>(wire::RoomError::SeatGone));
    if (c.started) {
      EXPECT_EQ(Events(1, wire::room_event::kPlayerLeft).size(), 1u);
      // Coming back is an ordinary join: a new actor, nothing replayed.
      OpResult again = lobby->Join(Back(), "room");
      ASSERT_TRUE(again.ok()) << again.message;
      EXPECT_EQ(again.result["actor"], 3);
      EXPECT_FALSE(again.result.contains("resumed"));
    } else {
      EXPECT_EQ(lobby->RoomCount(), 0u);  // the queue holds no ghost
    }
    lobby->Disconnected(1);
    lobby->Disconnected(kBack);
  }
}

}  // namespace
}  // namespace khela::games::testing
