/*
 * Makes an operator's writes, comparing the players' balances before and after a set within one
 * transaction and throwing when they differ.
 */
#include "server/admin/operator_writes.h"

#include <map>
#include <optional>

#include "platform/services/wire/players.h"
#include "server/base/op_error.h"
#include "server/db/database.h"

namespace khela {

namespace {

// A player without a balance is kept as nullopt, so a player node that appears or vanishes also
// counts as a difference.
std::map<std::string, std::optional<nlohmann::json>> AllBalances(DbTxn& txn) {
  std::map<std::string, std::optional<nlohmann::json>> out;
  auto users = txn.Get(DbPath({wire::players::kUsers}));
  if (!users || !users->is_object()) return out;
  for (const auto& [id, node] : users->items()) {
    if (node.is_object() && node.contains(wire::players::kCoinData)) out[id] = node[wire::players::kCoinData];
    else out[id] = std::nullopt;
  }
  return out;
}

}  // namespace

void OperatorSet(Database& db, const DbPath& path, const nlohmann::json& value) {
  db.Transact([&](DbTxn& txn) {
    // The root has no first key, so IsRoot is tested first. Writes outside the users skip both
    // scans.
    bool touches_users = path.IsRoot() || path[0] == wire::players::kUsers;
    auto before = touches_users ? AllBalances(txn) : decltype(AllBalances(txn)){};
    txn.Put(path, value);
    if (touches_users && AllBalances(txn) != before)
      throw OpError(op_code::kForbidden, "a balance changes only through a wallet operation");
  });
}

void OperatorSetCode(Database& db, const std::string& code) {
  if (code.empty()) throw OpError(op_code::kBadRequest, "the admin code must not be empty");
  db.Put(DbPath({"Admin", "Code"}), code);
}

}  // namespace khela
