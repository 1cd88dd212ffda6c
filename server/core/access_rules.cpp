#include "server/core/access_rules.h"

#include <array>

#include "platform/services/wire/players.h"
#include "server/core/op.h"

namespace khela {

namespace {

// The children of users/{id} that only the server's operations write.
constexpr std::array<const char*, 3> kPlayerRecords = {wire::players::kReferredPlayer, "Deposit Result", "WithDraw Result"};

bool IsPlayerRecordKey(const std::string& key) {
  for (const char* k : kPlayerRecords)
    if (key == k) return true;
  return false;
}

[[noreturn]] void RefuseRecord(const std::string& what) {
  throw OpError(op_code::kForbidden,
                "permission denied: " + what + " is a server record, written only by the server's operations");
}

}  // namespace

void AccessRules::RequireSignedIn(const Session& s) {
  if (!s.SignedIn()) throw OpError(op_code::kNotSignedIn, "not signed in");
}

bool AccessRules::IsOwnNode(const Session& s, const DbPath& p) {
  return p.size() >= 2 && p[0] == wire::players::kUsers && p[1] == s.player_id;
}

bool AccessRules::IsRequestNode(const DbPath& p) {
  return p.size() >= 3 && (p[0] == "CoinRequest" || p[0] == "WithDraw") && p[1] == "List";
}

bool AccessRules::IsServerRecord(const DbPath& p) {
  if (p.size() >= 1 && p[0] == "MatchLog") return true;
  // A request is the proof of what a player asked for (and, for a withdrawal, of the
  // coins charged for it): only deposit.request / withdraw.request file it and only
  // a decision closes it.
  if (IsRequestNode(p)) return true;
  return p.size() >= 3 && p[0] == wire::players::kUsers && IsPlayerRecordKey(p[2]);
}

std::vector<DbPath> AccessRules::RecordsBelow(const DbPath& p) {
  std::vector<DbPath> out;
  if (p.size() == 2 && p[0] == wire::players::kUsers)
    for (const char* k : kPlayerRecords) out.push_back(p.Child(k));
  return out;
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

void AccessRules::CheckWrite(const Session& s, const DbPath& p) {
  RequireSignedIn(s);
  if (p.IsRoot()) throw OpError(op_code::kForbidden, "permission denied: the root cannot be written");
  if (IsAdminArea(p)) throw OpError(op_code::kForbidden, "permission denied: Admin is never writable by a client");
  if (IsServerRecord(p)) RefuseRecord(p.str());
  // Nodes that hold the records of every player are never replaced by a client.
  if (p.size() == 1 && p[0] == wire::players::kUsers) RefuseRecord("users holds players' records and");
  if (p.size() <= 2 && (p[0] == "CoinRequest" || p[0] == "WithDraw")) RefuseRecord(p.str() + " holds filed requests and");
  if (IsOwnNode(s, p)) return;
  if (s.admin) return;
  throw OpError(op_code::kForbidden, "permission denied: writing " + p.str() + " needs the admin role");
}

}  // namespace khela
