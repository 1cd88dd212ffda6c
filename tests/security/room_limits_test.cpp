// Room limits belong to the player, not to the connection: a player resuming one
// session on several connections holds one seat in a room and one call budget.
#include <functional>
#include <string>
#include <vector>

#include "server/core/core_fixture.h"
#include "server/rooms/room_service.h"

namespace khela::testing {
namespace {

class RoomLimitsTest : public CoreTest {
 protected:
  RoomLimitsTest() { rooms_ = rooms::RoomService::Install(core()); }

  // `n` connections of one player (the first signs up, the others resume its token).
  std::vector<Client*> Connections(int n) {
    std::vector<Client*> out{&EmailPlayer()};
    for (int i = 1; i < n; ++i) {
      Client& c = NewClient();
      c.Ok("auth.resume", {{"token", out[0]->token}});
      c.player = out[0]->player;
      out.push_back(&c);
    }
    return out;
  }

  std::shared_ptr<rooms::RoomService> rooms_;
};

TEST_F(RoomLimitsTest, OnePlayerTakesOneSeatWhateverItsConnections) {
  std::vector<Client*> me = Connections(4);
  Client& host = EmailPlayer();
  host.Ok("room.create", {{"name", "duel"}, {"options", {{"maxPlayers", 4}}}});
  me[0]->Ok("room.join", {{"name", "duel"}});
  struct Attempt {
    const char* op;
    json args;
    int code;
  };
  const std::vector<Attempt> attempts = {
      {"room.join", {{"name", "duel"}}, 32007},
      {"room.joinRandom", json::object(), 32005},  // the only open room seats the player already
  };
  for (int k = 1; k < 4; ++k)
    for (const auto& a : attempts) EXPECT_EQ(me[k]->Code(a.op, a.args), a.code) << a.op << " from connection " << k;
  json list = host.Ok("room.list");
  ASSERT_EQ(list["rooms"].size(), 1u);
  EXPECT_EQ(list["rooms"][0]["playerCount"], 2);
  // Another player still finds the seat that was not taken.
  EmailPlayer().Ok("room.joinRandom");
  // Once the seated connection leaves, another of the player's connections may sit.
  me[0]->Ok("room.leave");
  me[1]->Ok("room.join", {{"name", "duel"}});
}

// The clock stands still, so no budget refills: across every connection and room the
// player gets the burst once, then "Too many calls".
TEST_F(RoomLimitsTest, TheCallBudgetIsThePlayers) {
  std::vector<Client*> me = Connections(2);
  Client& a = EmailPlayer();
  Client& b = EmailPlayer();
  a.Ok("room.create", {{"name", "one"}});
  b.Ok("room.create", {{"name", "two"}});
  me[0]->Ok("room.join", {{"name", "one"}});
  me[1]->Ok("room.join", {{"name", "two"}});
  json call = {{"view", 1}, {"method", "Move"}, {"args", json::array({{{"i", 3}}})}};
  int accepted = 0, refused = 0;
  for (int i = 0; i < 300; ++i) {
    json r = me[i % 2]->Send("room.call", call);
    if (r.value("ok", false)) ++accepted;
    else if (r.value("code", 0) == 32009) ++refused;
  }
  EXPECT_EQ(accepted, 120);
  EXPECT_EQ(refused, 180);
  // Other players keep their own budget.
  EXPECT_EQ(a.Send("room.call", call)["ok"], true);
  // Time refills the player's budget.
  AdvanceMs(1000);
  EXPECT_EQ(me[1]->Send("room.call", call)["ok"], true);
}


// A connection that signs in as someone else leaves the seat it held, whatever the
// way of signing in: it never plays on in a room under another player's name.
TEST_F(RoomLimitsTest, SigningInAsAnotherPlayerLeavesTheSeat) {
  EmailPlayer("other@example.com", false);
  Client& phone = PhonePlayer("+8801711000077");
  struct Way {
    const char* name;
    std::function<json(Client&)> sign_in;
  };
  const std::vector<Way> ways = {
      {"auth.signIn", [](Client& c) { return c.Send("auth.signIn", {{"email", "other@example.com"}, {"password", "secret-pass"}}); }},
      {"auth.signUp", [](Client& c) { return c.Send("auth.signUp", {{"email", "fresh@example.com"}, {"password", "secret-pass"}}); }},
      {"auth.resume", [&](Client& c) { return c.Send("auth.resume", {{"token", phone.token}}); }},
      {"auth.phoneVerify",
       [&](Client& c) {
         std::string vid = c.Ok("auth.phoneStart", {{"phone", "+8801711000078"}}).value("verificationId", "");
         return c.Send("auth.phoneVerify", {{"verificationId", vid}, {"code", LastSmsCode()}});
       }},
  };
  const json call = {{"view", 1}, {"method", "Move"}, {"args", json::array()}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Client& host = EmailPlayer();
    Client& seated = EmailPlayer();
    const std::string room = std::string("r-") + way.name;
    host.Ok("room.create", {{"name", room}, {"options", {{"maxPlayers", 2}}}});
    seated.Ok("room.join", {{"name", room}});
    host.TakeEvents();
    EXPECT_EQ(way.sign_in(seated).value("ok", false), true);
    bool left = false;
    for (const json& e : host.TakeEvents()) left = left || e.value("event", "") == "room.playerLeft";
    EXPECT_TRUE(left) << "the host saw no one leave";
    json count, list = host.Ok("room.list");
    for (const json& r : list["rooms"])
      if (r.value("name", "") == room) count = r["playerCount"];
    EXPECT_EQ(count, 1) << list.dump();
    EXPECT_EQ(seated.Code("room.call", call), 32006);  // no seat any more
    EXPECT_EQ(seated.Send("room.join", {{"name", room}}).value("ok", false), true);  // the new player may sit
  }
}

}  // namespace
}  // namespace khela::testing

namespace khela::testing {
namespace {

// How many calls a returning device says it got is read where the op is parsed: anything
// but a whole number >= 0 is refused with 400 before the lobby is asked, seating nobody.
TEST_F(RoomLimitsTest, AReturnsCallCountIsAWholeNumberOrTheReturnIsRefused) {
  Client& host = EmailPlayer();
  host.Ok("room.create", {{"name", "duel"}});
  Client& me = EmailPlayer();
  const std::vector<json> bad = {-1, 1.5, "3", true, json::array({1}), json::object()};
  for (const std::string op : {"room.resume", "room.join"})
    for (const json& after : bad)
      EXPECT_EQ(me.Code(op, {{"name", "duel"}, {"after", after}}), 400) << op << " after " << after.dump();
  EXPECT_EQ(host.Ok("room.list")["rooms"][0]["playerCount"], 1);
  // A whole number is taken: without a held seat a resume is 32016, a join seats as ever.
  EXPECT_EQ(me.Code("room.resume", {{"name", "duel"}, {"after", 0}}), 32016);
  me.Ok("room.join", {{"name", "duel"}, {"after", 7}});
  EXPECT_EQ(host.Ok("room.list")["rooms"][0]["playerCount"], 2);
}

}  // namespace
}  // namespace khela::testing
