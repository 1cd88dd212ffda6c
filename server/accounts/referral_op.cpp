#include "server/accounts/referral_op.h"

#include <string>

#include "server/core/op.h"
#include "server/core/server_core.h"
#include "server/db/path.h"
#include "server/wallet/wallet.h"

namespace khela {
namespace {

constexpr const char* kMarker = "Got Coin From this";

std::string Marker(const std::string& owner, const std::string& other) {
  return "users/" + owner + "/ReferredPlayer/" + other;
}

nlohmann::json Claim(WalletTxn& txn, const Session& caller, const nlohmann::json& args) {
  const std::string me = caller.player_id;
  if (!args.contains("code") || !args["code"].is_string()) throw OpError(op_code::kBadRequest, "code must be text");
  const std::string other = args["code"].get<std::string>();
  DbPath::CheckKey(other);  // one key: a code never names a path below or above a player
  if (other == me) throw OpError(op_code::kCheckFailed, "That is your own code");
  if (!txn.Balance(other)) throw OpError(op_code::kNotFound, "No player has this code");
  if (!txn.Balance(me)) throw OpError(op_code::kCheckFailed, "You have no balance yet");
  if (txn.Get(Marker(me, other)) || txn.Get(Marker(other, me)))
    throw OpError(op_code::kConflict, "This pair has already been rewarded");
  std::int64_t referrer = txn.Change(other, kReferralReward, CoinForm::Text, "referral:" + me);
  std::int64_t referred = txn.Change(me, kReferralReward, CoinForm::Text, "referral:" + other);
  txn.Set(Marker(other, me), kMarker);
  txn.Set(Marker(me, other), kMarker);
  return {{"paid", kReferralReward}, {"balance", referred}, {"referrerBalance", referrer}};
}

}  // namespace

void InstallReferralOp(ServerCore& core) {
  core.wallet().Register(kReferralOp, Claim);
  core.RegisterOp(kReferralOp, [](OpContext& ctx) -> nlohmann::json {
    const Session& caller = ctx.RequireSignedIn();
    nlohmann::json args = {{"code", ctx.Arg("code")}};
    nlohmann::json result = ctx.core().wallet().Run(kReferralOp, caller, args);
    // The referrer's balance is theirs to see, not the claimant's.
    result.erase("referrerBalance");
    return result;
  });
}

}  // namespace khela
