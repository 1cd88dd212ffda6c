#pragma once
// What the chaos run did, as the audit needs it: the players, and every money
// request sent with its arguments and (when one came) its first answer.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace khela::chaos {

struct PlayerModel {
  std::string id;
  // Every amount this player asked to deposit or withdraw (acted on or not); each
  // is used once, so a result or a ledger row names its request.
  std::map<std::string, std::int64_t> deposits;  // Transaction -> Amount
  std::set<std::int64_t> withdrawals;
};

struct SentRequest {
  int player = 0;  // index into the players; the admin is the last
  std::string op;
  nlohmann::json args;
  std::optional<nlohmann::json> answer;  // the response frame, when one came
  bool retried = false;                  // answered after its link was lost
};

// What the server holds for one player at the end.
struct PlayerState {
  nlohmann::json ledger;         // wallet.ledger rows
  nlohmann::json record;         // users/{id}
  nlohmann::json open_deposit;   // CoinRequest/List/{id}
  nlohmann::json open_withdraw;  // WithDraw/List/{id}
};

struct AuditFigures {
  std::int64_t balances = 0;
  std::int64_t credits = 0;  // sign-up, ads, wheel, referrals, accepted deposits
  std::int64_t charges = 0;  // withdrawals
  std::int64_t moved = 0;    // from player to player (duel spins, stakes and pots)
  std::int64_t rows = 0;
};

// Every fault found (empty when the run kept every promise), and the figures.
std::vector<std::string> Audit(const std::vector<PlayerModel>& players, const std::vector<PlayerState>& states,
                               const std::vector<SentRequest>& sent, const std::vector<std::int64_t>& prizes,
                               AuditFigures& figures);

}  // namespace khela::chaos
