#pragma once
// The referral reward as one wallet operation, "wallet.referral" {"code": other id}.
// In one transaction it checks that the code is another existing player and that the
// pair has been paid in neither direction, then pays 15 coins to both (stored as
// decimal text), marks users/{each}/ReferredPlayer/{other} "Got Coin From this" and
// appends both ledger rows. Refusals: 400 bad code, 404 no such player, 409 already
// claimed, 422 own code or no own balance.
namespace khela {

class ServerCore;

inline constexpr int kReferralReward = 15;
inline constexpr const char* kReferralOp = "wallet.referral";

void InstallReferralOp(ServerCore& core);

}  // namespace khela
