/*
 * Fills the payment reference table before registering the ops that check or record references.
 */
#include "server/requests/request_ops.h"

#include "server/requests/payment_references.h"

namespace khela::requests {

void InstallRequestOps(ServerCore& core) {
  InstallPaymentReferences(core);
  InstallFilingOps(core);
  InstallDecisionOps(core);
  InstallPlayerSummary(core);
}

}  // namespace khela::requests
