#pragma once
// Who may read and write which node. Each check throws OpError (401 not signed
// in, 403 refused) with a message that names the rule.
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/base/session.h"
#include "server/db/path.h"

namespace khela {

class AccessRules {
 public:
  static void RequireSignedIn(const Session& s);
  static void CheckRead(const Session& s, const DbPath& path);
  static void CheckWrite(const Session& s, const DbPath& path);
  // True for CoinRequest/List/{id} and WithDraw/List/{id} (and below): filed and
  // closed only by the server's request operations.
  static bool IsRequestNode(const DbPath& path);
  static bool IsOwnNode(const Session& s, const DbPath& path);
  // Nodes that prove something and are written only by the server's operations (never
  // by a db op, admin role included): users/{id}/ReferredPlayer, users/{id}/Deposit
  // Result, users/{id}/WithDraw Result and MatchLog, at or below, and the request nodes.
  static bool IsServerRecord(const DbPath& path);
  // The server records a write at `path` replaces from above (for users/{id}: its
  // record children). A write there must leave each of them as it was.
  static std::vector<DbPath> RecordsBelow(const DbPath& path);
  static bool IsAdminArea(const DbPath& path) { return !path.IsRoot() && path[0] == "Admin"; }
};

}  // namespace khela
