#pragma once
// One row of the ledger: a change of one player's balance, appended in the same
// transaction as the change.
#include <cstdint>
#include <string>

namespace khela {

struct LedgerRow {
  std::int64_t seq = 0;
  std::string player;
  std::int64_t delta = 0;
  std::int64_t balance_after = 0;
  std::string reason;     // the operation's name
  std::string reference;  // what the change refers to (request key, room, reward id)
  std::int64_t time_ms = 0;
};

}  // namespace khela
