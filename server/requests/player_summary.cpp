// admin.player.summary: what the administrator checks before paying a request,
// the stored balance, the player's last ledger rows and whether the whole ledger
// sums to the balance.
#include <string>

#include "platform/services/wire/players.h"
#include "platform/services/wire/requests.h"
#include "server/core/op.h"
#include "server/core/server_core.h"
#include "server/db/database.h"
#include "server/db/path.h"
#include "server/requests/payment_references.h"
#include "server/requests/request_ops.h"
#include "server/wallet/balance.h"
#include "server/wallet/wallet.h"

namespace khela::requests {

namespace {

constexpr std::size_t kSummaryRows = 10;

std::int64_t LastSeq(const std::vector<LedgerRow>& rows) { return rows.empty() ? 0 : rows.back().seq; }

nlohmann::json Summary(ServerCore& core, const std::string& id) {
  // The balance and the ledger are two reads: a balance read between two equal
  // ledgers belongs to that ledger (a balance moves only with its row), so a wallet
  // operation committing in between is never shown as a mismatch.
  std::vector<LedgerRow> ledger = core.wallet().Ledger(id);
  std::optional<nlohmann::json> stored;
  for (int attempt = 0; attempt < 3; ++attempt) {
    stored = core.database().Get(DbPath({wire::players::kUsers, id, wire::players::kCoinData}));
    std::vector<LedgerRow> after = core.wallet().Ledger(id);
    bool same = LastSeq(after) == LastSeq(ledger);
    ledger = std::move(after);
    if (same) break;
  }
  bool readable = false;
  std::int64_t balance = 0;
  if (stored)
    if (auto parsed = ParseBalance(*stored)) {
      readable = true;
      balance = *parsed;
    }
  std::int64_t sum = 0;
  for (const auto& r : ledger) sum += r.delta;
  nlohmann::json rows = nlohmann::json::array();
  for (auto it = ledger.rbegin(); it != ledger.rend() && rows.size() < kSummaryRows; ++it)
    rows.push_back({{wire::requests::kRowSeq, it->seq}, {wire::requests::kRowDelta, it->delta}, {wire::requests::kBalance, it->balance_after},
                    {wire::requests::kRowReason, it->reason}, {wire::requests::kRowReference, it->reference}, {wire::requests::kRowTime, it->time_ms}});
  // A player with no balance has had nothing paid; an unreadable balance never matches.
  bool matches = stored ? readable && balance == sum : sum == 0;
  return {{wire::requests::kPlayer, id},
          {wire::requests::kBalance, readable ? nlohmann::json(balance) : nlohmann::json()},
          {wire::requests::kLedgerSum, sum},
          {wire::requests::kLedgerMatches, matches},
          {wire::requests::kReferenceSeen, OpenRequestReferenceSeen(core, id)},
          {wire::requests::kRows, rows}};
}

}  // namespace

void InstallPlayerSummary(ServerCore& core) {
  core.RegisterConcurrentOp(kPlayerSummaryOp, [](OpContext& ctx) -> nlohmann::json {
    const Session& caller = ctx.RequireSignedIn();
    if (!caller.admin) throw OpError(op_code::kForbidden, "permission denied: a player's summary needs the admin role");
    std::string id = ctx.StringArg(wire::requests::kPlayer);
    DbPath::CheckKey(id);
    return Summary(ctx.core(), id);
  });
}

}  // namespace khela::requests
