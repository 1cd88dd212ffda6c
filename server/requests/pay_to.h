#pragma once
// Where players send the mobile money of a deposit: the operator's receiving
// accounts, set on the command line and read by signed-in players through the
// "deposit.payTo" op. Nothing a client sends changes them.
#include <string>

#include "platform/services/wire/requests.h"

namespace khela {
class ServerCore;
}

namespace khela::requests {

using wire::requests::kPayToOp;

// The receiving numbers; an empty one is not set.
struct PayTo {
  std::string bkash;
  std::string nagad;
};

void InstallPayToOp(ServerCore& core, PayTo accounts);

}  // namespace khela::requests
