/*
 * Answers signed-in players with the receiving accounts, from one JSON object built at install and
 * copied into the handler.
 */
#include "server/requests/pay_to.h"

#include "platform/services/wire/requests.h"
#include "server/core/op.h"
#include "server/core/server_core.h"

namespace khela::requests {

namespace {
// An account left unset reaches the client as null, not as an empty string.
nlohmann::json OrNull(const std::string& account) {
  return account.empty() ? nlohmann::json() : nlohmann::json(account);
}
}  // namespace

void InstallPayToOp(ServerCore& core, PayTo accounts) {
  nlohmann::json answer = {{wire::requests::kPayToBkash, OrNull(accounts.bkash)}, {wire::requests::kPayToNagad, OrNull(accounts.nagad)}};
  core.RegisterConcurrentOp(kPayToOp, [answer](OpContext& ctx) -> nlohmann::json {
    ctx.RequireSignedIn();
    return answer;
  });
}

}  // namespace khela::requests
