// The promises of the wallet checked on the state a chaos run left: every ledger sums
// to its balance, every row is a documented credit or charge (so no coin was created
// or destroyed), an operation that was never answered happened entirely or not at
// all, every answered one is there, and no request is both decided and open.
#include <algorithm>
#include <map>
#include <set>

#include "chaos_model.h"

namespace khela::chaos {

namespace {

using nlohmann::json;

// Takes a coin amount stored either as a JSON integer or as decimal text, so 50 and "50" both read
// as 50. Other values, null included, count as 0, while text that does not begin with a number
// makes std::stoll throw.
std::int64_t Coins(const json& v) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_string()) return std::stoll(v.get<std::string>());
  return 0;
}

// The decisions kept under users/{id}/{kind}: amount -> the values of its time keys.
std::map<std::string, std::vector<std::string>> Results(const json& record, const char* kind) {
  // A record without this kind gives an empty map, and an amount with no time keys gets no entry.
  // A decision that is not a string is kept as "?": the amount still counts as decided, but it
  // never matches "Accepted".
  std::map<std::string, std::vector<std::string>> out;
  if (!record.is_object() || !record.contains(kind) || !record[kind].is_object()) return out;
  for (auto& [amount, times] : record[kind].items())
    if (times.is_object())
      for (auto& [time, decision] : times.items()) out[amount].push_back(decision.is_string() ? decision.get<std::string>() : "?");
  return out;
}

bool Has(const std::vector<std::string>& list, const std::string& v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

}  // namespace

// Returns one line per broken promise, empty when all hold. states[i] must belong to players[i].
// The ledgers are walked first, because the later passes over transfers, referral pairs and
// answered requests need the rows of all players. The figures are added to and not reset here, so
// they should come in at zero.
std::vector<std::string> Audit(const std::vector<PlayerModel>& players, const std::vector<PlayerState>& states,
                               const std::vector<SentRequest>& sent, const std::vector<std::int64_t>& prizes,
                               AuditFigures& figures) {
  std::vector<std::string> faults;
  auto fault = [&](const std::string& who, const std::string& what) { faults.push_back(who + ": " + what); };
  std::map<std::string, int> index;
  for (std::size_t i = 0; i < players.size(); ++i) index[players[i].id] = static_cast<int>(i);
  // Shared by all players, so a view or deposit paid once in each of two ledgers is caught as well
  // as one paid twice in the same ledger.
  std::set<std::string> paid_views, credited_tx;
  std::set<std::pair<std::string, std::string>> referrals;  // (player, other)
  // Rows of the transfers between players, by reference (a duel's spin, a board pot).
  struct Transfer {
    int player;
    std::string reason;
    std::int64_t delta;
  };
  // Filled while the ledgers are walked and judged only afterwards, since the two sides of a
  // transfer lie in different players' ledgers.
  std::map<std::string, std::vector<Transfer>> transfers;

  for (std::size_t i = 0; i < players.size(); ++i) {
    const PlayerModel& p = players[i];
    const PlayerState& s = states[i];
    const std::string who = "player " + std::to_string(i);
    // The contains test must come first: operator[] on a const json object is undefined for a
    // missing key.
    const json balance_node = s.record.is_object() && s.record.contains("CoinData") ? s.record["CoinData"] : json();
    const std::int64_t balance = Coins(balance_node);
    figures.balances += balance;
    auto deposit_results = Results(s.record, "Deposit Result");
    auto withdraw_results = Results(s.record, "WithDraw Result");
    std::int64_t sum = 0;
    int signups = 0;
    // Withdrawals are told apart by amount alone, so these checks rely on a player filing a given
    // amount no more than once.
    std::set<std::int64_t> charged;
    for (const json& row : s.ledger) {
      ++figures.rows;
      const std::int64_t delta = row.value("delta", std::int64_t{0});
      const std::string reason = row.value("reason", "");
      const std::string ref = row.value("reference", "");
      sum += delta;
      if (reason == "signup.email") {
        ++signups;
        if (delta != 50) fault(who, "a sign-up credit of " + std::to_string(delta));
        figures.credits += delta;
      } else if (reason == "ad.complete") {
        if (delta < 1 || delta > 5) fault(who, "an ad paid " + std::to_string(delta));
        if (!paid_views.insert(ref).second) fault(who, "the ad view " + ref + " paid twice");
        figures.credits += delta;
      } else if (reason == "wheel.spin") {
        if (std::find(prizes.begin(), prizes.end(), delta) == prizes.end())
          fault(who, "a wheel spin paid " + std::to_string(delta) + ", no prize of the wheel");
        figures.credits += delta;
      } else if (reason == "wallet.referral") {
        // rfind with position 0 is a prefix test, and 9 is the length of "referral:", so
        // "referral:abc" gives "abc".
        const std::string other = ref.rfind("referral:", 0) == 0 ? ref.substr(9) : "";
        if (delta != 15 || !index.count(other)) fault(who, "a referral row " + row.dump());
        if (!referrals.insert({p.id, other}).second) fault(who, "a referral paid twice: " + ref);
        figures.credits += delta;
      } else if (reason == "admin.deposit.decide") {
        const std::string tx = ref.rfind("deposit:", 0) == 0 ? ref.substr(8) : "";
        auto filed = p.deposits.find(tx);
        // The credit must match a filed transaction in both its id and its amount; only then is
        // the decision looked up, under the amount as text.
        if (filed == p.deposits.end() || filed->second != delta)
          fault(who, "a deposit credit for no request this player filed: " + row.dump());
        else if (!Has(deposit_results[std::to_string(filed->second)], "Accepted"))
          fault(who, "a deposit credited without its \"Accepted\" result: " + tx);
        if (!credited_tx.insert(tx).second) fault(who, "the deposit " + tx + " credited twice");
        if (s.open_deposit.is_object() && s.open_deposit.value("Transaction", "") == tx)
          fault(who, "the deposit " + tx + " is credited and still open");
        figures.credits += delta;
      } else if (reason == "withdraw.request") {
        // Charges are negative rows: a delta of -200 is the withdrawal of 200.
        const std::int64_t amount = -delta;
        if (!p.withdrawals.count(amount)) fault(who, "a withdrawal charge for no request filed: " + row.dump());
        if (!charged.insert(amount).second) fault(who, "the withdrawal of " + std::to_string(amount) + " charged twice");
        const bool open = s.open_withdraw.is_object() && s.open_withdraw.value("Amount", "") == std::to_string(amount);
        const bool decided = withdraw_results.count(std::to_string(amount)) > 0;
        // Exactly one of the two must hold. Equal flags cover both failures: true and true is a
        // request decided yet still open, false and false is a charge whose request has vanished.
        if (open == decided)
          fault(who, "the withdrawal of " + std::to_string(amount) + (open ? " is decided and still open" : " was charged but is neither open nor decided"));
        figures.charges -= delta;
      } else if (reason == "duel.spin" || reason == "board.stake" || reason == "board.pot" || reason == "board.refund") {
        transfers[ref].push_back({static_cast<int>(i), reason, delta});
        // Only the receiving side is counted, so a spin of -5 and +5 moves 5 coins. Transfers stay
        // out of credits and charges because they must cancel out.
        if (delta > 0) figures.moved += delta;
      } else {
        fault(who, "a ledger row of an undocumented kind: " + row.dump());
      }
    }
    if (signups != 1) fault(who, std::to_string(signups) + " sign-up credits");
    // Prints the node as stored, so a missing balance shows as null and not as the 0 it was read
    // as.
    if (sum != balance) fault(who, "the ledger sums to " + std::to_string(sum) + " but the balance is " + balance_node.dump());
    // Requests that exist (open or decided) were charged, and none is both.
    for (const auto& [amount, decisions] : withdraw_results)
      if (!charged.count(std::stoll(amount))) fault(who, "a withdrawal of " + amount + " decided without its charge");
    if (s.open_withdraw.is_object()) {
      const std::string amount = s.open_withdraw.value("Amount", "");
      // An absent amount becomes "0" because std::stoll throws on empty text.
      if (!charged.count(std::stoll(amount.empty() ? "0" : amount))) fault(who, "an open withdrawal without its charge");
    }
    if (s.open_deposit.is_object()) {
      const std::string amount = s.open_deposit.value("Amount", "");
      if (deposit_results.count(amount)) fault(who, "the deposit of " + amount + " is decided and still open");
    }
    for (const auto& [amount, decisions] : deposit_results)
      if (Has(decisions, "Accepted")) {
        bool credited = false;
        // Results are keyed by amount and credits by transaction, so the player's filed deposits
        // link the two. This has to run after the ledger loop, which fills credited_tx.
        for (const auto& [tx, a] : p.deposits) credited = credited || (std::to_string(a) == amount && credited_tx.count(tx));
        if (!credited) fault(who, "a deposit of " + amount + " accepted without its credit");
      }
  }
  // A spin moves coins from one player to the other, both rows or neither; a pot is
  // held from both players and then paid once to one of them or given back to both.
  for (const auto& [ref, rows] : transfers) {
    std::int64_t sum = 0;
    std::map<std::string, int> count;
    std::set<int> who;
    for (const auto& t : rows) {
      sum += t.delta;
      ++count[t.reason];
      who.insert(t.player);
    }
    const std::string what = "the transfer " + ref;
    // Stakes of -10 and -10 with a pot of +20, or with refunds of +10 and +10, give 0. Stakes that
    // were never paid out or given back leave -20 and are caught here.
    if (sum != 0) fault(what, "does not sum to 0 (" + std::to_string(sum) + ")");
    // The test on rows.size() also rejects a spin whose reference is shared with rows of another
    // kind.
    if (count["duel.spin"] && (count["duel.spin"] != 2 || who.size() != 2 || rows.size() != 2))
      fault(what, "a spin that is not one row at each of two players");
    if (count["board.stake"] && count["board.stake"] != 2) fault(what, "a stake not held from both players");
    if (count["board.pot"] > 1 || (count["board.pot"] && count["board.refund"]))
      fault(what, "a pot paid twice, or paid and given back");
    if (!count["board.stake"] && (count["board.pot"] || count["board.refund"])) fault(what, "a pot paid that was never held");
  }
  for (const auto& [a, b] : referrals)
    if (!referrals.count({b, a})) fault("referral", "only one side of the pair was paid");

  // Every answered request is there as it was answered.
  auto row_with = [&](int player, const std::string& reason, std::int64_t balance) {
    for (const json& row : states[player].ledger)
      if (row.value("reason", "") == reason && row.value("balance", std::int64_t{-1}) == balance) return true;
    return false;
  };
  for (const SentRequest& r : sent) {
    // Unanswered and refused requests demand nothing here; the ledger pass has already checked
    // that what they left is consistent.
    if (!r.answer || !r.answer->value("ok", false)) continue;
    const json& result = (*r.answer)["result"];
    const std::string who = "answered " + r.op + " of player " + std::to_string(r.player);
    if (r.op == "ad.complete" || r.op == "wheel.spin" || r.op == "wallet.referral" || r.op == "withdraw.request") {
      // An answer with "paid" at 0 needs no row; one without that member does. The row is found by
      // its reason and the balance the answer reported.
      if (result.value("paid", 1) != 0 && !row_with(r.player, r.op, result.value("balance", std::int64_t{-1})))
        fault(who, "its ledger row is missing: " + result.dump());
    } else if (r.op == "deposit.request") {
      const int p = r.player;
      const std::string tx = r.args.value("Transaction", ""), amount = r.args.value("Amount", "");
      const bool open = states[p].open_deposit.is_object() && states[p].open_deposit.value("Transaction", "") == tx;
      const bool decided = Results(states[p].record, "Deposit Result").count(amount) > 0;
      if (!open && !decided) fault(who, "the request " + tx + " is gone without a decision");
    } else if (r.op == "admin.deposit.decide" || r.op == "admin.withdraw.decide") {
      // The count test keeps operator[] from inserting an unknown id at position 0, which would
      // blame the first player.
      const int p = index.count(r.args.value("player", "")) ? index[r.args.value("player", "")] : -1;
      if (p < 0) continue;
      const char* kind = r.op == "admin.deposit.decide" ? "Deposit Result" : "WithDraw Result";
      if (!Has(Results(states[p].record, kind)[result.value("amount", "")], result.value("decision", "")))
        fault(who, "its result is missing: " + result.dump());
      // Only an answer that carries a balance must have a ledger row behind it.
      if (result.contains("balance") && !row_with(p, r.op, result["balance"].get<std::int64_t>()))
        fault(who, "its credit is missing: " + result.dump());
    }
  }
  // Two sign-ups of 50 and one withdrawal of 20 must leave balances of 80, which is 100 minus 20.
  if (figures.balances != figures.credits - figures.charges)
    fault("coins", "balances " + std::to_string(figures.balances) + " but credits minus charges " +
                       std::to_string(figures.credits - figures.charges));
  return faults;
}

}  // namespace khela::chaos
