#pragma once
// Deposit and withdrawal requests (docs/protocol.md, "Deposit and withdrawal
// requests"): a player files its own request, the admin role decides it, and the
// administrator's summary shows a player's balance beside its ledger. Every step
// that writes is one wallet operation, all or nothing. The ops run without the
// core's lock (they use only the wallet and the database), so a commit they wait
// for holds up no other op; the wallet's transaction is what makes each atomic.
#include "platform/services/wire/requests.h"

namespace khela {
class ServerCore;
}

namespace khela::requests {

using wire::requests::kDepositDecideOp;
using wire::requests::kDepositRequestOp;
using wire::requests::kPlayerSummaryOp;
using wire::requests::kWithdrawDecideOp;
using wire::requests::kWithdrawRequestOp;

// Registers the five ops (and their wallet operations) on the core.
void InstallRequestOps(ServerCore& core);

// The parts, one file each.
void InstallFilingOps(ServerCore& core);
void InstallDecisionOps(ServerCore& core);
void InstallPlayerSummary(ServerCore& core);

}  // namespace khela::requests
