// The duel and the board match on a real server core with two signed-in clients: the
// wallet's ledger, the balances, the pot under Admin and the match log.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <set>
#include <thread>

#include "platform/services/wire/rooms.h"
#include "server/core/core_fixture.h"
#include "server/db/database.h"
#include "server/games/games.h"
#include "server/rooms/room_service.h"
#include "server/wallet/wallet.h"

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
    Client& who = step[0] == 'a' ? a : b;
    json r = Request(who, std::string(step).size() > 1 ? "Stop" : "Spin");
    ASSERT_EQ(r.value("ok", false), true) << step << ": " << r.dump();
    AdvanceMs(15000);
  }
  const json late = Request(a, "Spin");
  EXPECT_EQ(late.value("code", 0), 32023);
  EXPECT_EQ(late.value("message", ""), "The match has ended");
  EXPECT_EQ(ServerCalls(b, "SpinServer").size(), 4u);

  const int64_t ba = Balance(a).get<int64_t>(), bb = Balance(b).get<int64_t>();
  EXPECT_EQ(ba + bb, 2000);
  for (Client* c : {&a, &b}) {
    const auto rows = Rows(*c);
    ASSERT_EQ(rows.size(), 4u);  // one per spin, the refused one none
    int64_t sum = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].reason, "duel.spin");
      EXPECT_EQ(rows[i].reference, "duel-1#" + std::to_string(core().wallet().start()) + ".1:spin" + std::to_string(i + 1));
      sum += rows[i].delta;
    }
    EXPECT_EQ(1000 + sum, Balance(*c).get<int64_t>());
  }
  const auto log = core().database().Get(DbPath({"MatchLog", a.player + "Vs" + b.player}));
  ASSERT_TRUE(log && log->is_string());
  EXPECT_EQ(json::parse(log->get<std::string>()), (json{{"MyName", a.player}, {"OtherName", b.player}, {"MyCoin", ba}}));
  // No player writes the record.
  EXPECT_EQ(b.Code("db.set", {{"path", "MatchLog/" + a.player + "Vs" + b.player}, {"value", "x"}}), 403);
}

// A booking is stored before the match goes on from it: when its commit fails, the spin or
// the stakes are refused, nobody is told of coins that did not move, and the match goes on
// (or is refused) from what is stored.
TEST_F(GamesOnCoreTest, ABookingWhoseCommitFailsIsRefusedAndTheMatchGoesOnFromWhatIsStored) {
  std::atomic<int> failNext{0};
  core().database().SetCommitHook([&](int) {
    if (failNext.exchange(0) > 0) throw std::runtime_error("disk full");
  });
  Client& a = EmailPlayer();
  Client& b = EmailPlayer();
  SetBalance(a, 1000);
  SetBalance(b, 1000);
  a.Ok("room.create", {{"name", "duel-f"}, {"options", {{"logic", "duel"}}}});
  b.Ok("room.join", {{"name", "duel-f"}});
  a.TakeEvents();
  b.TakeEvents();
  failNext = 1;
  EXPECT_EQ(Request(a, "Spin").value("code", 0), 500);
  EXPECT_TRUE(ServerCalls(b, "SpinServer").empty());
  EXPECT_TRUE(Rows(a).empty());
  // The same player spins again, and that spin is the match's first.
  ASSERT_EQ(Request(a, "Spin").value("ok", false), true);
  const auto spins = ServerCalls(b, "SpinServer");
  ASSERT_EQ(spins.size(), 1u);
  EXPECT_EQ(spins[0][4], json({{"i", 1}}));
  ASSERT_EQ(Rows(a).size(), 1u);

  Client& c = EmailPlayer();
  Client& d = EmailPlayer();
  SetBalance(c, "1000");
  SetBalance(d, "1000");
  c.Ok("room.create", {{"name", "board-f"}, {"options", {{"logic", "board"}, {"stake", 100}}}});
  c.TakeEvents();
  failNext = 1;
  d.Ok("room.join", {{"name", "board-f"}});
  EXPECT_EQ(ServerCalls(c, "Refused").size(), 1u);
  EXPECT_EQ(Balance(c), "1000");
  EXPECT_EQ(Balance(d), "1000");
  EXPECT_FALSE(core().database().Get(DbPath({"Admin", "Pots"})).has_value());
  EXPECT_EQ(Request(c, "Roll").value("code", 0), 32020);  // not started
  core().database().SetCommitHook(nullptr);
}

// A booking the wallet refuses reaches the spinner as the wallet's own error, its code and
// message as the wallet gave them, and nothing moves.
TEST_F(GamesOnCoreTest, AWalletRefusalOfASpinReachesTheSpinnerAsTheWalletGaveIt) {
  Client& a = EmailPlayer();
  Client& b = EmailPlayer();
  SetBalance(a, 1000);
  SetBalance(b, 1000);
  a.Ok("room.create", {{"name", "duel-r"}, {"options", {{"logic", "duel"}}}});
  b.Ok("room.join", {{"name", "duel-r"}});
  b.TakeEvents();
  SetBalance(b, "lots");  // an operator's write the wallet cannot read
  int code = 0;
  std::string message;
  try {
    core().wallet().Transfer("duel.spin", CoinTransfer{b.player, a.player, 10, "probe", true});
  } catch (const OpError& e) {
    code = e.code;
    message = e.what();
  }
  ASSERT_NE(code, 0) << "the wallet moved coins from an unreadable balance";
  const json r = Request(a, "Spin");
  EXPECT_EQ(r.value("code", 0), code) << r.dump();
  EXPECT_EQ(r.value("message", ""), message);
  EXPECT_TRUE(ServerCalls(b, "SpinServer").empty());
  EXPECT_TRUE(Rows(a).empty());
  EXPECT_EQ(Balance(a), 1000);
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

TEST_F(GamesOnCoreTest, ASeatIsRefusedToAPlayerWhoCannotCoverItAndNothingMoves) {
  Client& a = EmailPlayer();
  Client& b = EmailPlayer();
  SetBalance(a, "1000");
  struct Case {
    const char* what;
    json options;      // of the room a creates, and of b's waiting random join
    json balance;      // b's
    const char* lobby;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"a 0-coin duel", {{"logic", "duel"}}, 0, "duel", 32028, "Not enough coins: a duel needs 250 coins"},
      {"a duel one coin short", {{"logic", "duel"}}, "249", "duel", 32028, "Not enough coins: a duel needs 250 coins"},
      {"an uncovered stake", {{"logic", "board"}, {"stake", 100}}, 99, "board:100:2", 32028,
       "Not enough coins for the stake"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a.Ok("room.create", {{"name", "room-of-a"}, {"options", c.options}});
    SetBalance(b, c.balance);
    const json tries[] = {b.Send("room.join", {{"name", "room-of-a"}}), b.Send("room.joinRandom", {{"lobby", c.lobby}}),
                          b.Send("room.joinRandom", {{"options", c.options}}),
                          b.Send("room.create", {{"name", "room-of-b"}, {"options", c.options}})};
    for (const json& r : tries) {
      EXPECT_EQ(r.value("code", 0), c.code) << r.dump();
      EXPECT_EQ(r.value("message", ""), c.message);
    }
    EXPECT_EQ(rooms->lobby().RoomCount(), 1u);
    EXPECT_EQ(rooms->lobby().Rooms()[0].playerCount, 1);
    EXPECT_EQ(Balance(b), c.balance);
    a.Ok("room.leave");
  }
  EXPECT_TRUE(Rows(a).empty());
  EXPECT_TRUE(Rows(b).empty());
  EXPECT_FALSE(core().database().Get(DbPath({"Admin", "Pots"})).has_value());
}

TEST_F(GamesOnCoreTest, TwoRandomDuelJoinsAtTheSameMomentEndInOneRoom) {
  Client& a = EmailPlayer();
  Client& b = EmailPlayer();
  SetBalance(a, 1000);
  SetBalance(b, 1000);
  const json join = {{"lobby", "duel"}, {"options", {{"logic", "duel"}}}};
  for (int round = 0; round < 50; ++round) {
    json ra, rb;
    std::thread other([&] { rb = b.Send("room.joinRandom", join); });
    ra = a.Send("room.joinRandom", join);
    other.join();
    ASSERT_EQ(ra.value("ok", false), true) << ra.dump();
    ASSERT_EQ(rb.value("ok", false), true) << rb.dump();
    ASSERT_EQ(ra["result"]["room"], rb["result"]["room"]) << "round " << round;
    ASSERT_EQ(rooms->lobby().RoomCount(), 1u);
    // Neither is named after a player, and the duel started: the first actor may spin.
    EXPECT_NE(ra["result"]["room"], a.player);
    EXPECT_NE(ra["result"]["room"], b.player);
    a.Ok("room.leave");
    b.Ok("room.leave");
  }
}

TEST_F(GamesOnCoreTest, AMembersCopyOfTheServersOwnCallsOnAGameViewIsRefused) {
  Client& a = EmailPlayer();
  Client& b = EmailPlayer();
  SetBalance(a, 1000);
  SetBalance(b, 1000);
  a.Ok("room.create", {{"name", "duel-1"}, {"options", {{"logic", "duel"}}}});
  b.Ok("room.join", {{"name", "duel-1"}});
  b.TakeEvents();
  struct Case {
    const char* frame;  // sent as it stands, through the frame reader or the parsed op
    int code;           // 0: relayed
  };
  const Case cases[] = {
      {R"({"id":1,"op":"room.call","view":41,"method":"SpinServer","args":[{"i":1},{"i":5},{"i":1},{"i":200},{"i":1}]})", 32015},
      {R"({"id":2,"op":"room.call","view":41,"method":"SpinServer","args":[]})", 32015},  // escaped
      {R"({"id":3,"op":"room.call","view":41,"method":"Result","args":[{"s":"stop"},{"i":2}],"ack":false})", 32015},
      {R"({"args":[],"view":42,"method":"RPCRoll","op":"room.call","id":4})", 32015},  // members in another order
      {R"({"id":5,"op":"room.call","view":42,"method":"SendToken","args":[]})", 32015},
      {R"({"id":6,"op":"room.call","view":42,"method":"Start","args":[]})", 32015},
      {R"({"id":7,"op":"room.call","view":41,"method":"Emote","args":[{"i":3}]})", 0},  // the game's own relays
      {R"({"id":8,"op":"room.call","view":7,"method":"SpinServer","args":[]})", 0},  // another view
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    const json sent = json::parse(c.frame);
    const json r = a.SendRaw(c.frame, sent["id"]);
    if (c.code == 0) {
      EXPECT_EQ(r.value("ok", false), true) << r.dump();
    } else {
      EXPECT_EQ(r.value("code", 0), c.code) << r.dump();
      EXPECT_EQ(r.value("message", ""), "Only the server sends this call");
    }
    const auto events = b.TakeEvents();
    EXPECT_EQ(events.size(), c.code == 0 ? 1u : 0u);  // a refused call reaches nobody
  }
  const std::string metrics = rooms->MetricsText();
  EXPECT_NE(metrics.find("khela_room_calls_refused_total{reason=\"reserved\"} 6"), std::string::npos) << metrics;
}

TEST_F(GamesOnCoreTest, LedgerReferencesNeverRepeatAcrossARestartOfTheStore) {
  // The same room names in two lives of one database: a board match and a duel spin each.
  std::map<std::string, std::string> seen;  // reference -> the life and reason that made it
  for (int life = 1; life <= 2; ++life) {
    if (life == 2) {
      rooms.reset();
      Reopen();
      rooms = rooms::RoomService::Install(core());
      stats = games::RegisterGames(rooms->lobby(), games::GameConfig{});
    }
    Client& a = EmailPlayer();
    Client& b = EmailPlayer();
    SetBalance(a, 1000);
    SetBalance(b, 1000);
    a.Ok("room.create", {{"name", "board-1"}, {"options", {{"logic", "board"}, {"stake", 100}}}});
    b.Ok("room.join", {{"name", "board-1"}});
    b.Ok("room.leave");  // a wins the pot
    a.Ok("room.leave");
    a.Ok("room.create", {{"name", "duel-1"}, {"options", {{"logic", "duel"}}}});
    b.Ok("room.join", {{"name", "duel-1"}});
    ASSERT_EQ(Request(a, "Spin").value("ok", false), true);
    std::set<std::string> mine;  // a booking's rows share their reference; bookings never do
    for (Client* c : {&a, &b})
      for (const auto& r : Rows(*c)) mine.insert(r.reference);
    ASSERT_EQ(mine.size(), 2u);  // the pot's and the spin's
    for (const auto& ref : mine) {
      EXPECT_FALSE(seen.count(ref)) << ref << " was made in " << seen[ref];
      seen[ref] = "life " + std::to_string(life);
    }
  }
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
