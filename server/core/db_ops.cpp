// The db.* ops: reads, writes, listeners and compare-and-set transactions, all
// under the access rules and the balance guard.
#include <algorithm>
#include <set>

#include "platform/services/wire/database.h"
#include "platform/services/wire/players.h"
#include "server/core/access_rules.h"
#include "server/core/server_core_impl.h"
#include "server/wallet/balance.h"
#include "server/wallet/paid_once.h"

namespace khela {

namespace database = wire::database;

namespace {

struct Write {
  DbPath path;
  nlohmann::json value;
};

// A sign-in write that may set one player's balance: the new balance it must
// produce and the ledger reason when it credits.
struct BalanceAllowance {
  std::string player;
  nlohmann::json balance;
  const char* reason;
};


DbPath BalancePathOf(const std::string& player) { return DbPath({wire::players::kUsers, player, wire::players::kCoinData}); }

// Players whose users/{id}/CoinData a write at `p` can touch.
void TouchedPlayers(DbTxn& txn, const Write& w, std::set<std::string>& out) {
  const DbPath& p = w.path;
  if (p.size() >= 3) {
    if (p[0] == wire::players::kUsers && p[2] == wire::players::kCoinData) out.insert(p[1]);
    return;
  }
  if (p.size() == 2) {
    if (p[0] == wire::players::kUsers) out.insert(p[1]);
    return;
  }
  // The root or "users": every player now present and every player written.
  auto users_of = [](const nlohmann::json* v, bool root) -> const nlohmann::json* {
    if (!v || !v->is_object()) return nullptr;
    if (!root) return v;
    auto it = v->find(wire::players::kUsers);
    return it == v->end() ? nullptr : &*it;
  };
  if (!p.IsRoot() && p[0] != wire::players::kUsers) return;
  auto current = txn.Get(DbPath({wire::players::kUsers}));
  if (current && current->is_object())
    for (const auto& [k, _] : current->items()) out.insert(k);
  if (const auto* nv = users_of(&w.value, p.IsRoot()); nv && nv->is_object())
    for (const auto& [k, _] : nv->items()) out.insert(k);
}

std::size_t DumpedSize(const nlohmann::json& v) {
  return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size();
}

// Levels of objects in `v` (a leaf is 0): each adds a key to the stored leaf paths.
std::size_t ObjectDepth(const nlohmann::json& v) {
  if (!v.is_object()) return 0;
  std::size_t deepest = 0;
  for (const auto& [_, child] : v.items()) deepest = std::max(deepest, ObjectDepth(child));
  return deepest + 1;
}

// Refuses two writes on one branch ("a" and "a/b", or one path twice) in n log n:
// in key order a path's descendants follow it directly, so a branch shows up as an
// overlapping neighbour.
void CheckNoOverlap(const std::vector<Write>& writes, const char* what) {
  std::vector<const DbPath*> sorted;
  sorted.reserve(writes.size());
  for (const auto& w : writes) sorted.push_back(&w.path);
  std::sort(sorted.begin(), sorted.end(), [](const DbPath* a, const DbPath* b) { return *a < *b; });
  for (std::size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i - 1]->Overlaps(*sorted[i]))
      throw OpError(op_code::kBadRequest, std::string(what) + " names overlapping paths");
}

}  // namespace

// Applies writes in one SQLite transaction: rules per path, then the balance
// guard (no balance changes unless `allowance` names it), all or nothing.
static void ApplyWrites(ServerCoreImpl& core, const Session& s, const std::vector<Write>& writes,
                        const std::function<std::optional<BalanceAllowance>(DbTxn&)>& allowance) {
  std::size_t total = 0;
  for (const auto& w : writes) {
    total += DumpedSize(w.value);
    if (w.path.size() + ObjectDepth(w.value) > kMaxPathKeys)
      throw OpError(op_code::kTooLarge, "value nested below the 32-key path limit");
  }
  if (total > kMaxValueBytes) throw OpError(op_code::kTooLarge, "value larger than 1 MiB");
  core.db->Transact([&](DbTxn& txn) {
    for (const auto& w : writes) AccessRules::CheckWrite(s, w.path);
    std::set<std::string> players;
    for (const auto& w : writes) TouchedPlayers(txn, w, players);
    std::map<std::string, std::optional<nlohmann::json>> before;
    for (const auto& p : players) before[p] = txn.Get(BalancePathOf(p));
    // Server records below a written node must come out of the write unchanged.
    std::vector<std::pair<DbPath, std::optional<nlohmann::json>>> records;
    for (const auto& w : writes)
      for (auto& r : AccessRules::RecordsBelow(w.path)) {
        auto v = txn.Get(r);
        records.emplace_back(std::move(r), std::move(v));
      }
    std::optional<BalanceAllowance> allowed = allowance ? allowance(txn) : std::nullopt;
    // A player's own tree is bounded: a write that grows it past the quota is refused
    // (one that shrinks it is always taken, so a full tree can be cleaned up).
    std::map<std::string, std::int64_t> stored_before;
    if (!s.admin)
      for (const auto& w : writes)
        if (w.path.size() >= 2 && w.path[0] == wire::players::kUsers && !stored_before.count(w.path[1]))
          stored_before[w.path[1]] = txn.PlayerBytes(w.path[1]);
    for (const auto& w : writes) txn.Put(w.path, w.value);
    for (const auto& [player, before_bytes] : stored_before) {
      std::int64_t now = txn.PlayerBytes(player);
      if (now > before_bytes && now > static_cast<std::int64_t>(kPlayerStoredBytes))
        throw OpError(op_code::kTooLarge, "storage quota reached: a player's data holds at most 8 MiB");
    }
    for (const auto& [path, was] : records)
      if (txn.Get(path) != was)
        throw OpError(op_code::kForbidden, "permission denied: " + path.str() +
                                               " is a server record, written only by the server's operations");
    for (const auto& p : players) {
      auto after = txn.Get(BalancePathOf(p));
      if (after == before[p]) continue;
      if (allowed && allowed->player == p && after && *after == allowed->balance) {
        std::int64_t old_balance = before[p] ? ParseBalance(*before[p]).value_or(0) : 0;
        std::int64_t new_balance = ParseBalance(*after).value_or(0);
        if (new_balance != old_balance)
          txn.AppendLedger({0, p, new_balance - old_balance, new_balance, allowed->reason, "", core.Now()});
        continue;
      }
      throw OpError(op_code::kForbidden,
                    "permission denied: users/" + p + "/CoinData changes only through the server's wallet operations");
    }
  });
}

static DbPath PathArg(OpContext& ctx) { return DbPath::Parse(ctx.StringArg(database::kPath)); }

void ServerCoreImpl::RegisterDbOps() {
  concurrent_ops[database::kGetOp] = [this](OpContext& ctx) {
    DbPath path = PathArg(ctx);
    AccessRules::CheckRead(ctx.session(), path);
    return Snapshot(path, ReadFor(path));
  };

  // The two writes of the sign-in flows that carry a balance, in their validated forms.
  auto email_record = [](const Session& s, const DbPath& path, const nlohmann::json& value)
      -> std::function<std::optional<BalanceAllowance>(DbTxn&)> {
    if (s.kind != AccountKind::Email || !AccessRules::IsOwnNode(s, path) || path.size() != 2) return nullptr;
    if (!value.is_object()) return nullptr;
    auto it = value.find(wire::players::kCoinData);
    if (it == value.end() || *it != nlohmann::json("50")) return nullptr;
    return [path](DbTxn& txn) -> std::optional<BalanceAllowance> {
      if (txn.Get(path)) return std::nullopt;  // only while users/{id} is absent
      return BalanceAllowance{path[1], "50", Wallet::kEmailSignupReason};
    };
  };

  auto set_op = [this, email_record](OpContext& ctx, const nlohmann::json& value) {
    AccessRules::RequireSignedIn(ctx.session());
    DbPath path = PathArg(ctx);
    ApplyWrites(*this, ctx.session(), {{path, value}}, email_record(ctx.session(), path, value));
    return nlohmann::json::object();
  };
  concurrent_ops[database::kSetOp] = [set_op](OpContext& ctx) { return set_op(ctx, ctx.Arg(database::kValue)); };
  concurrent_ops[database::kSetRawOp] = [set_op](OpContext& ctx) {
    std::string text = ctx.StringArg(database::kJson);
    return set_op(ctx, ParseJsonChecked(text, kMaxValueBytes));
  };
  concurrent_ops[database::kRemoveOp] = [set_op](OpContext& ctx) { return set_op(ctx, nullptr); };

  concurrent_ops[database::kUpdateOp] = [this](OpContext& ctx) {
    const Session& s = ctx.RequireSignedIn();
    DbPath path = PathArg(ctx);
    const auto& values = ctx.Arg(database::kValues);
    if (!values.is_object()) throw OpError(op_code::kBadRequest, "values must be an object");
    // Cheap checks before any per-entry work: the whole size, then the entry count.
    if (DumpedSize(values) > kMaxValueBytes) throw OpError(op_code::kTooLarge, "value larger than 1 MiB");
    if (values.size() > kMaxUpdateEntries)
      throw OpError(op_code::kTooLarge, "an update names at most " + std::to_string(kMaxUpdateEntries) + " entries");
    std::vector<Write> writes;
    writes.reserve(values.size());
    for (const auto& [rel, v] : values.items()) {
      DbPath rel_path = DbPath::Parse(rel);
      if (rel_path.IsRoot()) throw OpError(op_code::kBadRequest, "an update names children");
      std::vector<std::string> keys = path.keys();
      for (const auto& k : rel_path.keys()) keys.push_back(k);
      if (keys.size() > kMaxPathKeys) throw OpError(op_code::kTooLarge, "path deeper than 32 keys");
      writes.push_back({DbPath(std::move(keys)), v});
    }
    CheckNoOverlap(writes, "an update");
    std::function<std::optional<BalanceAllowance>(DbTxn&)> allowance;
    // A phone player's record: exactly its three members, the balance a number.
    if (s.kind == AccountKind::Phone && path.size() == 2 && AccessRules::IsOwnNode(s, path) && values.size() == 3 &&
        values.contains(wire::players::kPlayerName) && values.contains(wire::players::kGmail) && values.contains(wire::players::kCoinData) &&
        values[wire::players::kCoinData].is_number_integer()) {
      nlohmann::json coins = values[wire::players::kCoinData];
      allowance = [this, path, coins](DbTxn& txn) -> std::optional<BalanceAllowance> {
        if (!txn.Get(path)) {
          if (coins != nlohmann::json(250)) return std::nullopt;
          // One number, one sign-up bonus, however the number is typed.
          std::string digits = paid_once::PhoneDigits(path[1]);
          if (auto holder = txn.paid_once().Holder(paid_once::kPhoneSignup, digits))
            throw OpError(op_code::kForbidden,
                          "This phone number already has an account: sign in with the number typed as " + *holder);
          txn.paid_once().Record(paid_once::kPhoneSignup, digits, path[1], Now());
          return BalanceAllowance{path[1], coins, Wallet::kPhoneSignupReason};
        }
        auto stored = txn.Get(path.Child(wire::players::kCoinData));
        if (stored && ParseBalance(*stored) == coins.get<std::int64_t>())
          return BalanceAllowance{path[1], coins, Wallet::kPhoneSignupReason};
        return std::nullopt;
      };
    }
    ApplyWrites(*this, s, writes, allowance);
    return nlohmann::json::object();
  };

  concurrent_ops[database::kListenOp] = [this](OpContext& ctx) {
    DbPath path = PathArg(ctx);
    AccessRules::CheckRead(ctx.session(), path);
    ConnectionId conn = ctx.session().connection;
    if (conn == 0) throw OpError(op_code::kBadRequest, "listening needs a connection");
    std::lock_guard lock(listen_mu);
    if (auto n = listeners_of.find(conn); n != listeners_of.end() && n->second.size() >= kMaxListenersPerConnection) throw OpError(op_code::kTooLarge, "too many listeners on this connection");
    bool child_events = false;
    if (auto events = ctx.request().find(database::kEvents); events != ctx.request().end() && !events->is_null()) {
      if (*events == database::kChildEvents) child_events = true;
      else if (*events != database::kValueEvents) throw OpError(op_code::kBadRequest, "events must be \"value\" or \"child\"");
    }
    Listener l;
    l.conn = conn;
    l.path = path;
    l.session = ctx.session();
    l.child_events = child_events;
    // Changes wait until the response and the first value (or children) are out.
    l.armed = false;
    std::uint64_t id = AddListener(std::move(l));
    Listener& added = listeners[id];
    added.client_id = static_cast<std::int64_t>(id);
    nlohmann::json result = {{database::kListener, id}};
    if (child_events) {
      ChildCache cache;
      Batch out;
      result[database::kChildren] = SendChildEvents(added, nullptr, cache, out);  // every child, as "added"
      for (auto& [to, frame] : out) QueueFrame(to, std::move(frame));
    } else {
      added.last = SharedReadFor(path);
      auto snap = Snapshot(path, *added.last);
      snap["event"] = database::kValueEvent;
      snap[database::kListener] = id;
      ctx.Push(conn, std::move(snap));
    }
    AfterResponse([this, id] { ArmListener(id); });
    return result;
  };

  concurrent_ops[database::kUnlistenOp] = [this](OpContext& ctx) {
    const auto& v = ctx.Arg(database::kListener);
    if (!v.is_number_integer()) throw OpError(op_code::kBadRequest, "listener must be an integer");
    std::unique_lock lock(listen_mu);
    auto it = listeners.find(v.get<std::uint64_t>());
    if (it == listeners.end() || it->second.callback || it->second.conn != ctx.session().connection)
      throw OpError(op_code::kNotFound, "no such listener");
    EraseListener(it);
    lock.unlock();
    // Frames matched to it before go out ahead of this answer.
    std::lock_guard sent(deliver_mu);
    return nlohmann::json::object();
  };

  concurrent_ops[database::kTransactionOp] = [this](OpContext& ctx) {
    const Session& s = ctx.RequireSignedIn();
    const auto& list = ctx.Arg(database::kOps);
    if (!list.is_array() || list.empty() || list.size() > kMaxTransactionEntries)
      throw OpError(op_code::kBadRequest, "ops must be an array of 1 to 100 entries");
    std::vector<Write> writes;
    std::vector<nlohmann::json> expects;
    for (const auto& e : list) {
      if (!e.is_object() || !e.contains(database::kPath) || !e[database::kPath].is_string() || !e.contains(database::kValue))
        throw OpError(op_code::kBadRequest, "each transaction entry needs a path and a value (null removes)");
      DbPath p = DbPath::Parse(e[database::kPath].get<std::string>());
      // The root would hand back (and compare) the whole tree, Admin included.
      if (p.IsRoot()) throw OpError(op_code::kForbidden, "permission denied: a transaction never names the root");
      AccessRules::CheckRead(s, p);
      writes.push_back({p, e.value(database::kValue, nlohmann::json())});
      expects.push_back(e.value("expect", nlohmann::json()));
    }
    CheckNoOverlap(writes, "a transaction");
    bool committed = false;
    nlohmann::json values = nlohmann::json::array();
    db->Transact([&](DbTxn& txn) {
      // A store may run this again from the start: nothing of an earlier try stays.
      committed = false;
      values = nlohmann::json::array();
      bool match = true;
      for (std::size_t i = 0; i < writes.size(); ++i) {
        auto cur = txn.Get(writes[i].path);
        nlohmann::json c = cur ? *cur : nlohmann::json();
        if (c != expects[i]) match = false;
        values.push_back(std::move(c));
      }
      if (!match) return;
      ApplyWrites(*this, s, writes, nullptr);  // joins this transaction
      values = nlohmann::json::array();
      for (const auto& w : writes) {
        auto cur = txn.Get(w.path);
        values.push_back(cur ? *cur : nlohmann::json());
      }
      committed = true;
    });
    return nlohmann::json{{database::kCommitted, committed}, {database::kValues, values}};
  };

  concurrent_ops["wallet.ledger"] = [this](OpContext& ctx) {
    const Session& s = ctx.RequireSignedIn();
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& r : wallet->Ledger(s.player_id))
      rows.push_back({{"seq", r.seq}, {"delta", r.delta}, {"balance", r.balance_after}, {"reason", r.reason},
                      {"reference", r.reference}, {"time", r.time_ms}});
    return nlohmann::json{{"rows", rows}};
  };
}

}  // namespace khela
