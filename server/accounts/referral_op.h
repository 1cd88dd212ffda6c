#pragma once
// The referral reward as one wallet operation, "wallet.referral" {"code": other id}.
// In one transaction it finds the code's owner (the player with that id, else the
// phone player whose number has the code's digits), checks that the pair has been
// paid in neither direction (the server's own record, server/wallet/paid_once.h),
// then pays 15 coins to both (stored as decimal text), records the pair, marks
// users/{each}/ReferredPlayer/{other} "Got Coin From this" (read-only to players)
// and appends both ledger rows. Refusals: 400 bad code, 404 no such player, 409
// already claimed, 422 own code or no own balance.
#include "platform/services/wire/players.h"

namespace khela {

class ServerCore;

inline constexpr int kReferralReward = 15;
using wire::players::kReferralOp;

void InstallReferralOp(ServerCore& core);

}  // namespace khela
