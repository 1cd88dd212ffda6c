// The duel and the board match on a real server core with two signed-in clients: the
// wallet's ledger, the balances, the pot under Admin and the match log.
#include <gtest/gtest.h>

#include "platform/services/wire/rooms.h"
#include "server/core/core_fixture.h"
#include "server/db/database.h"
#include "server/games/games.h"
#include "server/rooms/room_service.h"

namespace khela::testing {
namespace {

// Installs a room service on the core that CoreTest starts and registers the duel and the board in
// its lobby, so a client's room request runs through the same core whose wallet and database the
// tests then read. The helpers set a starting balance, send a request, and read back ledger rows
// and pushed calls.
class GamesOnCoreTest : public CoreTest {
 protected:
  GamesOnCoreTest() {
    rooms = rooms::RoomService::Install(core());
    games::GameConfig config;
    // Which prize a spin draws is left open, so the tests check sums and counts and no single
    // amount.
    config.duelPrizes = {10, 20, 50, 100};
    stats = games::RegisterGames(rooms->lobby(), config);
  }
  // Puts the value straight into the database, so no ledger row comes with it and the row counts
  // below see game moves alone. The JSON type is kept, which lets a test start from text or from a
  // number.
  void SetBalance(const Client& c, const json& v) { core().database().Put(DbPath({"users", c.player, "CoinData"}), v); }
  // The result of Get is dereferenced without a check, so the player must already have a balance.
  json Balance(const Client& c) { return *core().database().Get(DbPath({"users", c.player, "CoinData"})); }
  json Request(Client& c, const std::string& method) {
    return c.Send("room.request", {{"method", method}, {"args", json::array()}});
  }
  // The player's ledger rows of the games (the sign-up's own row left out).
  std::vector<LedgerRow> Rows(const Client& c) {
    std::vector<LedgerRow> out;
    // rfind with position 0 matches only at the start, so this is a prefix test.
    for (auto& r : core().wallet().Ledger(c.player))
      if (r.reason.rfind("signup.", 0) != 0) out.push_back(r);
    return out;
  }
  // Server calls of `method` a client received (forgets every event).
  static std::vector<json> ServerCalls(Client& c, const std::string& method) {
    // TakeEvents empties the client's queue, so a second call, even for another method, sees only
    // what arrived in between.
    std::vector<json> out;
    for (const auto& e : c.TakeEvents())
      if (e["event"] == "room.call" && e["actor"] == 0 && e["method"] == method) out.push_back(e["args"]);
    return out;
  }

  std::shared_ptr<rooms::RoomService> rooms;
  std::shared_ptr<games::GameStats> stats;
};

TEST_F(GamesOnCoreTest, ADuelMovesCoinsBetweenTheTwoOnlyAndLogsWhatItRefereed) {
  Client& a = EmailPlayer();
  Client& b = EmailPlayer();
  SetBalance(a, 1000);
  SetBalance(b, 1000);
  a.Ok("room.create", {{"name", "duel-1"}, {"options", {{"logic", "duel"}}}});
  b.Ok("room.joinRandom", {{"lobby", "duel"}});
  // Four spins, the third a stop: each waits for the wheel (at most 15 s).
  for (const char* step : {"a", "b", "a-stop", "b"}) {
    // The first letter picks the player and a longer step means Stop: "a-stop" is player a
    // stopping, "b" is player b spinning.
    Client& who = step[0] == 'a' ? a : b;
    json r = Request(who, std::string(step).size() > 1 ? "Stop" : "Spin");
    ASSERT_EQ(r.value("ok", false), true) << step << ": " << r.dump();
    AdvanceMs(15000);
  }
  const json late = Request(a, "Spin");
  EXPECT_EQ(late.value("code", 0), 32023);
  EXPECT_EQ(late.value("message", ""), "The match has ended");
  // The Stop takes a turn like the three Spins, and the refused fifth request pushes nothing.
  EXPECT_EQ(ServerCalls(b, "SpinServer").size(), 4u);

  const int64_t ba = Balance(a).get<int64_t>(), bb = Balance(b).get<int64_t>();
  // Whatever the prizes were, one player's gain is the other's loss, so the total stays 1000 +
  // 1000.
  EXPECT_EQ(ba + bb, 2000);
  for (Client* c : {&a, &b}) {
    const auto rows = Rows(*c);
    ASSERT_EQ(rows.size(), 4u);  // one per spin, the refused one none
    int64_t sum = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].reason, "duel.spin");
      // Both players' rows carry the same spin numbers, so the two sides of one spin can be
      // matched by reference.
      EXPECT_EQ(rows[i].reference, "duel-1#spin" + std::to_string(i + 1));
      sum += rows[i].delta;
    }
    EXPECT_EQ(1000 + sum, Balance(*c).get<int64_t>());
  }
  // The record is JSON held as text, under a key that joins the room's creator and the player who
  // joined with "Vs".
  const auto log = core().database().Get(DbPath({"MatchLog", a.player + "Vs" + b.player}));
  ASSERT_TRUE(log && log->is_string());
  EXPECT_EQ(json::parse(log->get<std::string>()), (json{{"MyName", a.player}, {"OtherName", b.player}, {"MyCoin", ba}}));
  // No player writes the record.
  EXPECT_EQ(b.Code("db.set", {{"path", "MatchLog/" + a.player + "Vs" + b.player}, {"value", "x"}}), 403);
}

TEST_F(GamesOnCoreTest, ABoardStakeIsHeldFromBothAndPaidOnceToThePlayerWhoStays) {
  Client& a = EmailPlayer();
  Client& b = EmailPlayer();
  SetBalance(a, "1250");
  SetBalance(b, 300);
  json options = {{"logic", "board"}, {"stake", 100}, {"maxPlayers", 2}};
  a.Ok("room.create", {{"name", "board-1"}, {"options", options}});
  // The lobby name repeats the logic, the stake and the player count of the room's options.
  b.Ok("room.joinRandom", {{"lobby", "board:100:2"}});
  EXPECT_EQ(Balance(a), "1150");
  EXPECT_EQ(Balance(b), "200");
  ASSERT_TRUE(core().database().Get(DbPath({"Admin", "Pots"})).has_value());
  EXPECT_EQ(b.Code("db.get", {{"path", "Admin/Pots"}}), 403);
  b.Ok("room.leave");
  // A second leave is refused, so it cannot pay the pot again; the two rows checked below confirm
  // it.
  EXPECT_EQ(b.Code("room.leave"), 32006);
  // 1250 - 100 = 1150 after the stake, and the pot of 2 x 100 brings it to 1350.
  EXPECT_EQ(Balance(a), "1350");  // v + s
  EXPECT_EQ(Balance(b), "200");
  EXPECT_FALSE(core().database().Get(DbPath({"Admin", "Pots"})).has_value());
  const auto rows = Rows(a);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].reason, "board.stake");
  EXPECT_EQ(rows[0].delta, -100);
  EXPECT_EQ(rows[1].reason, "board.pot");
  EXPECT_EQ(rows[1].delta, 200);
  EXPECT_EQ(Rows(b).size(), 1u);
  EXPECT_EQ(stats->boardMatchesEnded.load(), 1u);
}

TEST_F(GamesOnCoreTest, AShortStakeHoldsNothingFromAnyone) {
  Client& a = EmailPlayer();
  Client& b = EmailPlayer();
  SetBalance(a, "1000");
  SetBalance(b, 99);
  a.Ok("room.create", {{"name", "board-3"}, {"options", {{"logic", "board"}, {"stake", 100}}}});
  // Drops the events of creating the room, so the Refused call counted below comes from the join.
  a.TakeEvents();
  b.Ok("room.join", {{"name", "board-3"}});
  const auto refused = ServerCalls(a, "Refused");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0], wire::EncodeArgs({std::string("Not enough coins for the stake"), 2}));
  EXPECT_EQ(Balance(a), "1000");
  // Still the number 99: a stake that is taken would have rewritten the balance as text, as in the
  // test above.
  EXPECT_EQ(Balance(b), 99);
  EXPECT_TRUE(Rows(a).empty());
  EXPECT_FALSE(core().database().Get(DbPath({"Admin", "Pots"})).has_value());
  EXPECT_EQ(Request(a, "Roll").value("code", 0), 32020);
}

TEST_F(GamesOnCoreTest, StakesHeldWhenTheServerStopsGoBackToTheirPlayers) {
  Client& a = EmailPlayer();
  Client& b = EmailPlayer();
  SetBalance(a, "1000");
  SetBalance(b, 300);
  a.Ok("room.create", {{"name", "board-2"}, {"options", {{"logic", "board"}, {"stake", 100}}}});
  b.Ok("room.join", {{"name", "board-2"}});
  ASSERT_EQ(Balance(a), "900");
  // The server stops: the links close in some order, and nobody wins by it.
  rooms->lobby().BeginShutdown();
  // Shutdown has to begin before the links close. Otherwise b's leaving would end the match and
  // pay a the whole pot, as a plain leave does.
  b.conn().Close();
  a.conn().Close();
  EXPECT_EQ(Balance(a), "900");
  // The next start finds the pot open.
  EXPECT_EQ(rooms::RoomService::RefundOpenPots(core()), 1);
  EXPECT_EQ(Balance(a), "1000");
  EXPECT_EQ(Balance(b), "300");
  EXPECT_EQ(Rows(b).back().reason, "board.refund");
  // A refund closes its pot, so running it again finds none and pays nobody twice.
  EXPECT_EQ(rooms::RoomService::RefundOpenPots(core()), 0);
  EXPECT_EQ(Balance(a), "1000");
}

}  // namespace
}  // namespace khela::testing
