// deposit.request and withdraw.request: a signed-in player files its own request.
// The check for an open request and the write (and, for a withdrawal, the charge
// with its ledger row) run in one wallet transaction, so racing requests file one.
#include <string>

#include "platform/services/wire/requests.h"
#include "server/core/op.h"
#include "server/core/server_core.h"
#include "server/requests/payment_references.h"
#include "server/requests/request_fields.h"
#include "server/requests/request_ops.h"
#include "server/wallet/wallet.h"

namespace khela::requests {

namespace {

std::string DepositPath(const std::string& player) { return std::string(wire::requests::kDepositList) + "/" + player; }
std::string WithdrawalPath(const std::string& player) {
  return std::string(wire::requests::kWithdrawalList) + "/" + player;
}

// args: the record as DepositFromArgs made it.
nlohmann::json FileDeposit(WalletTxn& txn, const Session& caller, const nlohmann::json& record) {
  const std::string path = DepositPath(caller.player_id);
  // Any value there, even one that is not a record, is an open request.
  if (txn.Get(path)) throw OpError(op_code::kConflict, "Can't send another request before finish one");
  // A player without a record is still signing up: nothing could be credited.
  if (!txn.Balance(caller.player_id)) throw OpError(op_code::kCheckFailed, "You have no balance yet");
  // A payment that bought coins once never buys them again, for this player or another.
  if (ReferenceUsed(txn, record[wire::requests::kTransaction].get<std::string>()))
    throw OpError(op_code::kCheckFailed, kUsedReferenceMessage);
  txn.Set(path, record);
  return nlohmann::json::object();
}

// args: the record as WithdrawalFromArgs made it, and "tag" (a unique part of the
// ledger reference: the request node alone names every withdrawal of the player).
nlohmann::json FileWithdrawal(WalletTxn& txn, const Session& caller, const nlohmann::json& args) {
  nlohmann::json record = args;
  const std::string tag = record["tag"].get<std::string>();
  record.erase("tag");
  const std::string& me = caller.player_id;
  const std::string path = WithdrawalPath(me);
  if (txn.Get(path)) throw OpError(op_code::kConflict, "Can't send another withdraw request before finish one");
  const std::int64_t amount = std::stoll(record[wire::requests::kAmount].get<std::string>());
  if (amount < kSmallestWithdrawal)
    throw OpError(op_code::kCheckFailed, "The smallest withdrawal is " + std::to_string(kSmallestWithdrawal) + " coins");
  auto balance = txn.Balance(me);
  if (!balance) throw OpError(op_code::kCheckFailed, "You have no balance yet");
  if (amount > *balance) throw OpError(op_code::kCheckFailed, "Not enough coins");
  std::int64_t after = txn.Change(me, -amount, CoinForm::Number, path + "#" + tag);
  txn.Set(path, record);
  return {{wire::requests::kBalance, after}};
}

}  // namespace

void InstallFilingOps(ServerCore& core) {
  core.wallet().Register(kDepositRequestOp, FileDeposit);
  core.wallet().Register(kWithdrawRequestOp, FileWithdrawal);
  core.RegisterConcurrentOp(kDepositRequestOp, [](OpContext& ctx) -> nlohmann::json {
    const Session& caller = ctx.RequireSignedIn();
    nlohmann::json record = DepositFromArgs(ctx.request());
    return ctx.core().wallet().Run(kDepositRequestOp, caller, record, ctx.RequestKeyOf(caller));
  });
  core.RegisterConcurrentOp(kWithdrawRequestOp, [](OpContext& ctx) -> nlohmann::json {
    const Session& caller = ctx.RequireSignedIn();
    nlohmann::json record = WithdrawalFromArgs(ctx.request());
    record["tag"] = ctx.core().wallet().UniqueTag();
    return ctx.core().wallet().Run(kWithdrawRequestOp, caller, record, ctx.RequestKeyOf(caller));
  });
}

}  // namespace khela::requests
