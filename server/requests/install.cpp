/*
 * Sets up the request operations on a core by calling each installer once.
 */
#include "server/requests/request_ops.h"

namespace khela::requests {

void InstallRequestOps(ServerCore& core) {
  InstallFilingOps(core);
  InstallDecisionOps(core);
  InstallPlayerSummary(core);
}

}  // namespace khela::requests
