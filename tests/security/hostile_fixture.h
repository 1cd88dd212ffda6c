#pragma once
// A hostile client of our own: it speaks the protocol's frames straight to the
// server core (the in-process link) or its HTTP routes, never through the game's
// client code, and checks that refused attempts leave every balance equal to the
// sum of its ledger rows.
#include <set>
#include <string>

#include "server/core/core_fixture.h"
#include "server/http/http_routes.h"

namespace khela::testing {

class HostileTest : public CoreTest {
 protected:
  HttpResponse Http(const std::string& method, const std::string& target, const std::string& token = "",
                    const std::string& body = "") {
    HttpRequest r;
    r.method = method;
    r.target = target;
    if (!token.empty()) r.headers["authorization"] = "Bearer " + token;
    r.body = body;
    return HandleHttp(core(), r);
  }

  // A phone player that has written its first record (250 coins).
  Client& PhoneRecord(const std::string& phone) {
    Client& c = PhonePlayer(phone);
    c.Ok("db.update", {{"path", "users/" + c.player},
                       {"values", {{"PlayerName", "N"}, {"CoinData", 250}, {"Gmail", "g@example.com"}}}});
    return c;
  }

  json Balance(const std::string& player) {
    auto v = core().database().Get(DbPath({"users", player, "CoinData"}));
    return v ? *v : json();
  }

  // Every stored balance equals the sum of its player's ledger rows.
  void ExpectEveryBalanceMatchesItsLedger() {
    auto users = core().database().Get(DbPath({"users"}));
    ASSERT_TRUE(users.has_value());
    for (const auto& [id, node] : users->items()) {
      if (!node.is_object() || !node.contains("CoinData")) continue;
      auto [sum, balance] = LedgerAndBalance(id);
      std::int64_t stored = balance.is_string() ? std::stoll(balance.get<std::string>()) : balance.get<std::int64_t>();
      EXPECT_EQ(stored, sum) << "player " << id;
    }
  }
};

}  // namespace khela::testing
