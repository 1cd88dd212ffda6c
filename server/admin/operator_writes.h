#pragma once
// The writes an operator command makes, with their checks: the same code runs in
// `khela-server admin` (no server running) and in the running server that the
// command hands its write to (server/admin/operator_channel.h).
#include <string>

#include <nlohmann/json.hpp>

#include "server/db/path.h"

namespace khela {

class Database;

// Writes `value` at `path` in one transaction; throws OpError(403), writing nothing,
// when it would change any player's balance.
void OperatorSet(Database& db, const DbPath& path, const nlohmann::json& value);
// Stores Admin/Code; throws OpError(400) for an empty code.
void OperatorSetCode(Database& db, const std::string& code);

}  // namespace khela
