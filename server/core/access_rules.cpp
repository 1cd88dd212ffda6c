#include "server/core/access_rules.h"

#include "server/core/op.h"

namespace khela {

namespace {
bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}
}  // namespace

void AccessRules::RequireSignedIn(const Session& s) {
  if (!s.SignedIn()) throw OpError(op_code::kNotSignedIn, "not signed in");
}

bool AccessRules::IsOwnNode(const Session& s, const DbPath& p) {
  return p.size() >= 2 && p[0] == "users" && p[1] == s.player_id;
}

bool AccessRules::IsRequestNode(const DbPath& p) {
  return p.size() >= 3 && (p[0] == "CoinRequest" || p[0] == "WithDraw") && p[1] == "List";
}

void AccessRules::CheckRead(const Session& s, const DbPath& p) {
  RequireSignedIn(s);
  if (IsAdminArea(p)) throw OpError(op_code::kForbidden, "permission denied: Admin is never readable");
  if (IsOwnNode(s, p)) return;
  if (IsRequestNode(p) && p[2] == s.player_id) return;
  if (s.admin) return;
  throw OpError(op_code::kForbidden, "permission denied: reading " + (p.IsRoot() ? std::string("the root") : p.str()) +
                                         " needs the admin role");
}

void AccessRules::CheckWrite(const Session& s, const DbPath& p, const nlohmann::json& value,
                             const std::optional<nlohmann::json>& current) {
  RequireSignedIn(s);
  if (p.IsRoot()) throw OpError(op_code::kForbidden, "permission denied: the root cannot be written");
  if (IsAdminArea(p)) throw OpError(op_code::kForbidden, "permission denied: Admin is never writable by a client");
  if (IsOwnNode(s, p)) return;
  if (p.size() >= 2 && p[0] == "MatchLog" && StartsWith(p[1], s.player_id + "Vs")) return;
  if (s.admin) return;
  if (IsRequestNode(p) && p[2] == s.player_id) {
    if (p.size() != 3)
      throw OpError(op_code::kForbidden, "permission denied: a request is written whole");
    bool removing = value.is_null() || (value.is_object() && value.empty());
    if (removing) throw OpError(op_code::kForbidden, "permission denied: an open request is closed by the admin");
    if (current) throw OpError(op_code::kConflict, "a request is already open: " + p.str());
    return;
  }
  throw OpError(op_code::kForbidden, "permission denied: writing " + p.str() + " needs the admin role");
}

}  // namespace khela
