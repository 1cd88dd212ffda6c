#pragma once
// Payment references (a deposit's "Transaction"): one mobile-money payment buys coins
// once. Every reference of an accepted deposit is kept in the server table of things
// paid once (server/wallet/paid_once.h), which no database op reaches, so neither a
// removed result nor a second player can make it count again.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace khela {
class ServerCore;
class WalletTxn;
}  // namespace khela

namespace khela::requests {

inline constexpr const char* kPaymentReference = "deposit.reference";
inline constexpr const char* kUsedReferenceMessage =
    "This Transaction ID was already used. Check the ID of your payment";
inline constexpr const char* kReferenceSeenOp = "requests.referenceSeen";

// The form a reference is compared in: blanks dropped and letters upper-case, since the
// same payment's ID is typed either way.
std::string ReferenceKey(std::string_view transaction);

// Whether the reference was accepted before (by any player).
bool ReferenceUsed(WalletTxn& txn, std::string_view transaction);
// Records an accepted reference; false when it was accepted before (nothing written).
bool RecordReference(WalletTxn& txn, std::string_view transaction, std::string_view player);

// Whether the open deposit request of `player` names a reference that was accepted
// before or that another open request names too (for the console's mark). Read only.
bool OpenRequestReferenceSeen(ServerCore& core, const std::string& player);

// Registers the read-only wallet operation behind OpenRequestReferenceSeen and runs
// BackfillPaymentReferences.
void InstallPaymentReferences(ServerCore& core);
// Fills the table from accepted deposits booked before it kept references (their
// ledger rows). Idempotent.
void BackfillPaymentReferences(ServerCore& core);

}  // namespace khela::requests
