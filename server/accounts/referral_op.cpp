#include "server/accounts/referral_op.h"

#include <string>

#include "platform/services/wire/players.h"
#include "server/core/op.h"
#include "server/core/server_core.h"
#include "server/db/database.h"
#include "server/db/path.h"
#include "server/wallet/paid_once.h"
#include "server/wallet/wallet.h"

namespace khela {
namespace {

constexpr const char* kMarker = "Got Coin From this";
constexpr const char* kReferencePrefix = "referral:";

std::string Marker(const std::string& owner, const std::string& other) {
  return std::string(wire::players::kUsers) + "/" + owner + "/" + wire::players::kReferredPlayer + "/" + other;
}

// The player a code names: the player with exactly that id, else the phone player
// whose number has the code's digits (the claimant's app drops spaces from a code,
// so "+880 1711 000002" arrives as "+8801711000002"). Only the one player that got
// the number's sign-up coins answers to its digits, so two codes never meet.
std::optional<std::string> Owner(WalletTxn& txn, const std::string& code) {
  if (txn.Balance(code)) return code;
  if (!paid_once::LooksLikePhone(code)) return std::nullopt;
  auto holder = txn.PaidTo(paid_once::kPhoneSignup, paid_once::PhoneDigits(code));
  if (holder && txn.Balance(*holder)) return holder;
  return std::nullopt;
}

nlohmann::json Claim(WalletTxn& txn, const Session& caller, const nlohmann::json& args) {
  const std::string me = caller.player_id;
  if (!args.contains(wire::players::kCode) || !args[wire::players::kCode].is_string())
    throw OpError(op_code::kBadRequest, "code must be text");
  const std::string code = args[wire::players::kCode].get<std::string>();
  DbPath::CheckKey(code);  // one key: a code never names a path below or above a player
  if (code == me) throw OpError(op_code::kCheckFailed, "That is your own code");
  auto found = Owner(txn, code);
  if (!found) throw OpError(op_code::kNotFound, "No player has this code");
  const std::string other = *found;
  if (other == me) throw OpError(op_code::kCheckFailed, "That is your own code");
  if (!txn.Balance(me)) throw OpError(op_code::kCheckFailed, "You have no balance yet");
  // The server's record decides; the markers (written only by this operation) are
  // kept for the app, and an old marker still counts as paid.
  if (txn.PaidTo(paid_once::kReferralPair, paid_once::PairKey(me, other)) || txn.Get(Marker(me, other)) ||
      txn.Get(Marker(other, me)))
    throw OpError(op_code::kConflict, "This pair has already been rewarded");
  txn.RecordPaid(paid_once::kReferralPair, paid_once::PairKey(me, other), me);
  std::int64_t referrer = txn.Change(other, kReferralReward, CoinForm::Text, kReferencePrefix + me);
  std::int64_t referred = txn.Change(me, kReferralReward, CoinForm::Text, kReferencePrefix + other);
  txn.Set(Marker(other, me), kMarker);
  txn.Set(Marker(me, other), kMarker);
  return {{wire::players::kPaid, kReferralReward}, {wire::players::kBalance, referred}, {"referrerBalance", referrer}};
}

}  // namespace

void InstallReferralOp(ServerCore& core) {
  // Pairs paid before the server kept its own record are found in the ledger.
  core.database().Transact([](DbTxn& txn) {
    paid_once::BackfillReferralPairs(txn, kReferralOp, kReferencePrefix);
  });
  core.wallet().Register(kReferralOp, Claim);
  core.RegisterOp(kReferralOp, [](OpContext& ctx) -> nlohmann::json {
    const Session& caller = ctx.RequireSignedIn();
    nlohmann::json args = {{wire::players::kCode, ctx.Arg(wire::players::kCode)}};
    nlohmann::json result = ctx.core().wallet().Run(kReferralOp, caller, args, ctx.RequestKeyOf(caller));
    // The referrer's balance is theirs to see, not the claimant's.
    result.erase("referrerBalance");
    return result;
  });
}

}  // namespace khela
