#pragma once
// A core with the request ops installed, players with balances set through a
// test-only wallet operation (so every coin has its ledger row), and the request
// arguments as the game's forms send them.
#include <string>

#include "security/hostile_fixture.h"
#include "server/requests/request_ops.h"
#include "server/wallet/wallet.h"

namespace khela::testing {

class RequestsTest : public HostileTest {
 protected:
  RequestsTest() {
    requests::InstallRequestOps(core());
    core().wallet().Register("test.pay", [](WalletTxn& t, const Session&, const json& args) {
      return json{{"balance", t.Change(args["player"].get<std::string>(), args["delta"].get<std::int64_t>(),
                                       CoinForm::Number, "test")}};
    });
    admin_ = &Admin();
  }

  // An email player (record "50") whose balance is then moved to `balance`.
  Client& PlayerWith(std::int64_t balance, const std::string& email = "") {
    Client& c = EmailPlayer(email);
    core().wallet().Run("test.pay", Session{}, {{"player", c.player}, {"delta", balance - 50}});
    return c;
  }

  static json Deposit(const std::string& amount, const std::string& transaction = "TX1") {
    return {{"ByBkash", "True"}, {"ByNagad", "False"}, {"PhoneNumber", "01711000001"},
            {"Amount", amount}, {"Transaction", transaction}};
  }
  static json Withdrawal(const std::string& amount) {
    return {{"haveBkash", "False"}, {"HaveNagad", "True"}, {"PhoneNumber", "01711000002"}, {"Amount", amount}};
  }

  json Stored(const std::string& path) {
    auto v = core().database().Get(DbPath::Parse(path));
    return v ? *v : json();
  }

  // The unlocked admin connection.
  Client& Console() { return *admin_; }

 private:
  Client* admin_ = nullptr;
};

}  // namespace khela::testing
