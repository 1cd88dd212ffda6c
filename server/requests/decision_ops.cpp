// admin.deposit.decide and admin.withdraw.decide: the admin role closes an open
// request. Reading the request, the credit (deposits accepted), the result record
// and the removal are one wallet transaction: a request is decided once.
#include <string>

#include "platform/services/wire/players.h"
#include "platform/services/wire/requests.h"
#include "server/core/op.h"
#include "server/core/server_core.h"
#include "server/db/path.h"
#include "server/requests/payment_references.h"
#include "server/requests/request_fields.h"
#include "server/requests/request_ops.h"
#include "server/requests/result_time.h"
#include "server/wallet/wallet.h"

namespace khela::requests {

namespace {

struct Kind {
  const char* list;    // where the open requests are
  const char* result;  // the child of users/{id} that keeps the outcomes
  StoredRequest (*read)(const nlohmann::json&);
  bool credits;  // an accepted deposit credits its amount
};

constexpr Kind kDeposit{wire::requests::kDepositList, wire::requests::kDepositResult, ReadDeposit, true};
constexpr Kind kWithdrawal{wire::requests::kWithdrawalList, wire::requests::kWithdrawalResult, ReadWithdrawal, false};

// args: {"id", "accept", "time"} as the op handler checked them.
nlohmann::json Decide(const Kind& kind, WalletTxn& txn, const nlohmann::json& args) {
  const std::string id = args["id"];
  const bool accept = args["accept"];
  const std::string request_path = std::string(kind.list) + "/" + id;
  auto stored = txn.Get(request_path);
  if (!stored) throw OpError(op_code::kNotFound, "This request is no longer open");
  StoredRequest request = kind.read(*stored);
  if (accept && !request.problem.empty())
    throw OpError(op_code::kCheckFailed, "This request cannot be accepted: " + request.problem);
  nlohmann::json result = {{wire::requests::kDecision, accept ? wire::requests::kAccepted : wire::requests::kRejected},
                           {wire::requests::kDecisionAmount, request.AmountKey()},
                           {wire::requests::kDecisionTime, args["time"]}};
  if (accept && kind.credits) {
    if (!txn.Balance(id)) throw OpError(op_code::kCheckFailed, "The player has no balance yet: the request stays open");
    // A reference accepted before (a request filed before it was, or by two players at
    // once) credits nothing: such a request can only be rejected.
    if (!RecordReference(txn, request.transaction, id))
      throw OpError(op_code::kConflict, "This Transaction ID was accepted before: the request can only be rejected");
    result[wire::requests::kBalance] = txn.Change(id, *request.amount, CoinForm::Text, "deposit:" + request.transaction);
  }
  txn.Set(request_path, nullptr);
  txn.Set(std::string(wire::players::kUsers) + "/" + id + "/" + kind.result + "/" + request.AmountKey() + "/" +
              args["time"].get<std::string>(),
          result[wire::requests::kDecision]);
  return result;
}

OpHandler DecisionHandler(const char* op) {
  return [op](OpContext& ctx) -> nlohmann::json {
    const Session& caller = ctx.RequireSignedIn();
    if (!caller.admin)
      throw OpError(op_code::kForbidden, "permission denied: deciding a request needs the admin role");
    std::string id = ctx.StringArg(wire::requests::kPlayer);
    DbPath::CheckKey(id);
    const nlohmann::json& accept = ctx.request().contains(wire::requests::kAccept) ? ctx.request()[wire::requests::kAccept] : nlohmann::json();
    if (!accept.is_boolean()) throw OpError(op_code::kBadRequest, "accept must be true or false");
    nlohmann::json args = {{"id", id}, {"accept", accept}, {"time", ResultTimeKey(ctx.core().NowMs())}};
    return ctx.core().wallet().Run(op, caller, args, ctx.RequestKeyOf(caller));
  };
}

}  // namespace

void InstallDecisionOps(ServerCore& core) {
  core.wallet().Register(kDepositDecideOp, [](WalletTxn& txn, const Session&, const nlohmann::json& args) {
    return Decide(kDeposit, txn, args);
  });
  core.wallet().Register(kWithdrawDecideOp, [](WalletTxn& txn, const Session&, const nlohmann::json& args) {
    return Decide(kWithdrawal, txn, args);
  });
  core.RegisterConcurrentOp(kDepositDecideOp, DecisionHandler(kDepositDecideOp));
  core.RegisterConcurrentOp(kWithdrawDecideOp, DecisionHandler(kWithdrawDecideOp));
}

}  // namespace khela::requests
