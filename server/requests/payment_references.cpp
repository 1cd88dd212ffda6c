/*
 * Keeps one payment from buying coins twice. Filing asks ReferenceUsed, accepting calls
 * RecordReference inside its own wallet transaction, and both go through ReferenceKey so that
 * lookups and records share one form. The summary's check also looks through the other open
 * requests, which have recorded nothing yet.
 */
#include "server/requests/payment_references.h"

#include <cctype>

#include "platform/services/wire/requests.h"
#include "server/core/server_core.h"
#include "server/db/database.h"
#include "server/requests/request_ops.h"
#include "server/wallet/paid_once.h"
#include "server/wallet/wallet.h"

namespace khela::requests {

namespace {
// Must equal the prefix Decide puts before the Transaction in an accepted deposit's ledger
// reference.
constexpr const char* kDepositLedgerPrefix = "deposit:";

// The Transaction of a stored request, or empty when it has none.
std::string TransactionOf(const nlohmann::json& request) {
  if (!request.is_object()) return "";
  auto it = request.find(wire::requests::kTransaction);
  return it != request.end() && it->is_string() ? ReferenceKey(it->get<std::string>()) : "";
}
}  // namespace

// " ab 12c" becomes "AB12C". The casts matter: isspace and toupper are undefined for negative char
// values.
std::string ReferenceKey(std::string_view transaction) {
  std::string key;
  for (char c : transaction)
    if (!std::isspace(static_cast<unsigned char>(c))) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

bool ReferenceUsed(WalletTxn& txn, std::string_view transaction) {
  return txn.PaidTo(kPaymentReference, ReferenceKey(transaction)).has_value();
}

bool RecordReference(WalletTxn& txn, std::string_view transaction, std::string_view player) {
  return txn.RecordPaid(kPaymentReference, ReferenceKey(transaction), player);
}

bool OpenRequestReferenceSeen(ServerCore& core, const std::string& player) {
  return core.wallet().Run(kReferenceSeenOp, Session{}, {{"player", player}}).get<bool>();
}

void InstallPaymentReferences(ServerCore& core) {
  core.wallet().Register(kReferenceSeenOp, [](WalletTxn& txn, const Session&, const nlohmann::json& args) {
    const std::string player = args["player"];
    auto open = txn.Get("CoinRequest/List");
    if (!open || !open->is_object() || !open->contains(player)) return nlohmann::json(false);
    const std::string mine = TransactionOf((*open)[player]);
    // A missing, non-text or all-blank Transaction yields an empty key, which would otherwise
    // match every other request without one.
    if (mine.empty()) return nlohmann::json(false);
    if (txn.PaidTo(kPaymentReference, mine)) return nlohmann::json(true);
    for (const auto& [other, request] : open->items())
      if (other != player && TransactionOf(request) == mine) return nlohmann::json(true);
    return nlohmann::json(false);
  });
  BackfillPaymentReferences(core);
}

void BackfillPaymentReferences(ServerCore& core) {
  core.database().Transact([](DbTxn& txn) {
    // Ledger references hold the Transaction as it was typed, hence ReferenceKey is passed along.
    paid_once::BackfillReferences(txn, kPaymentReference, kDepositDecideOp, kDepositLedgerPrefix, ReferenceKey);
  });
}

}  // namespace khela::requests
