/*
 * Changes balances inside store transactions, so that balances, ledger rows, paid-once markers and
 * the request key are written together or not at all. Run looks up a registered operation and Book
 * takes a function directly; both hand it a Txn, whose Change writes the balance and its ledger
 * row as a pair. With a request key, the key is looked up before the work and kept after it. The
 * mutex guards the operations, key rules and hook, which are copied out before a transaction
 * starts. The constructor sets the start number that UniqueTag uses.
 */
#include "server/wallet/wallet.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "platform/services/wire/players.h"
#include "server/base/op_error.h"
#include "server/db/database.h"
#include "server/wallet/balance.h"
#include "server/wallet/paid_once.h"

namespace khela {

namespace {

DbPath BalancePath(std::string_view player) {
  DbPath::CheckKey(player);
  return DbPath({wire::players::kUsers, std::string(player), wire::players::kCoinData});
}

// Also true for a path below a balance, such as users/7/CoinData/x, so Set refuses that too.
bool IsBalancePath(const DbPath& p) {
  return p.size() >= 3 && p[0] == wire::players::kUsers && p[2] == wire::players::kCoinData;
}

class Txn : public WalletTxn {
 public:
  Txn(DbTxn& db, std::string reason, std::int64_t now) : db_(db), reason_(std::move(reason)), now_(now) {}

  std::optional<std::int64_t> Balance(std::string_view player) override {
    auto v = db_.GetForUpdate(BalancePath(player));
    if (!v) return std::nullopt;
    auto n = ParseBalance(*v);
    if (!n) throw OpError(op_code::kCheckFailed, "the stored balance is not a whole number");
    return n;
  }

  std::int64_t Change(std::string_view player, std::int64_t delta, CoinForm form,
                      std::string_view reference) override {
    auto before = Balance(player);
    if (!before) throw OpError(op_code::kCheckFailed, "player has no balance");
    std::int64_t after = *before + delta;
    // Judges the result, not the sign of delta: a stored -5 with a delta of 3 gives -2 and is
    // refused.
    if (after < 0) throw OpError(op_code::kCheckFailed, "not enough coins");
    // The limit is 2147483647, so 2147483640 plus 10 is refused; ParseBalance could not read a
    // larger value back.
    if (after > std::numeric_limits<std::int32_t>::max())
      throw OpError(op_code::kCheckFailed, "balance would exceed the largest balance");
    nlohmann::json stored = form == CoinForm::Number ? nlohmann::json(after) : nlohmann::json(std::to_string(after));
    db_.Put(BalancePath(player), stored);
    db_.AppendLedger({0, std::string(player), delta, after, reason_, std::string(reference), now_});
    return after;
  }

  std::optional<nlohmann::json> Get(std::string_view path) override { return db_.Get(DbPath::Parse(path)); }

  void Set(std::string_view path, const nlohmann::json& value) override {
    DbPath p = DbPath::Parse(path);
    // A balance moves only through Change (which writes the ledger row); a Set at
    // or above a balance must leave every balance exactly as it was.
    if (IsBalancePath(p)) throw std::logic_error("wallet: balances change only through Change()");
    // The root, users and users/7 are refused, while users/7/Name has three parts and passes.
    // IsRoot is tested first because p[0] needs a part to exist.
    if (p.size() < 3 && (p.IsRoot() || p[0] == wire::players::kUsers))
      throw std::logic_error("wallet: Set above a player's balance");
    db_.Put(p, value);
  }

  std::optional<std::string> PaidTo(std::string_view kind, std::string_view key) override {
    return db_.paid_once().Holder(kind, key);
  }
  bool RecordPaid(std::string_view kind, std::string_view key, std::string_view player) override {
    return db_.paid_once().Record(kind, key, player, now_);
  }

 private:
  DbTxn& db_;
  std::string reason_;
  std::int64_t now_;
};

// The server's starts on this database (a server record under Admin, which no client reaches).
const DbPath kStartsPath({"Admin", "Server", "Starts"});

}  // namespace

Wallet::Wallet(Database& db, std::function<std::int64_t()> now_ms) : db_(db), now_ms_(std::move(now_ms)) {
  db_.Transact([this](DbTxn& txn) {
    paid_once::BackfillPhoneSignups(txn, kPhoneSignupReason);
    // Counted and on the disk before any reference of this start is made.
    auto starts = txn.Get(kStartsPath);
    // A missing or non-integer record counts as 0, so the first start is 1.
    start_ = (starts && starts->is_number_integer() ? starts->get<std::int64_t>() : 0) + 1;
    txn.Put(kStartsPath, start_);
  });
}

// The count is raised before use, so the first tag of start 3 is "3.1"; the atomic gives
// concurrent callers different numbers.
std::string Wallet::UniqueTag() { return std::to_string(start_) + "." + std::to_string(++tags_); }

void Wallet::Register(std::string name, WalletOperation op) {
  std::lock_guard lock(mu_);
  if (name.empty() || ops_.count(name)) throw std::logic_error("wallet operation already registered: " + name);
  ops_.emplace(std::move(name), std::move(op));
}

bool Wallet::Has(std::string_view name) const {
  std::lock_guard lock(mu_);
  return ops_.find(name) != ops_.end();
}

nlohmann::json Wallet::Run(std::string_view name, const Session& caller, const nlohmann::json& args) {
  return Run(name, caller, args, RequestKey{});
}

nlohmann::json Wallet::Run(std::string_view name, const Session& caller, const nlohmann::json& args,
                           const RequestKey& key) {
  WalletOperation op;
  request_keys::Rules rules;
  std::function<void(const RequestKey&)> before;
  {
    // Copied under the lock and used after its release: std::mutex is not recursive, so an
    // operation that called Has or key_rules while it was held would deadlock.
    std::lock_guard lock(mu_);
    auto it = ops_.find(name);
    if (it == ops_.end()) throw OpError(op_code::kNotFound, "unknown wallet operation: " + std::string(name));
    op = it->second;
    rules = key_rules_;
    if (!key.empty()) before = before_keyed_;
  }
  if (before) before(key);
  const std::string client_op = key.op.empty() ? std::string(name) : key.op;
  nlohmann::json result;
  // Read once, so the key's age check, the ledger rows and the kept key share one time.
  std::int64_t now = now_ms_();
  db_.Transact([&](DbTxn& db) {
    if (!key.empty()) {
      // A hit returns before a Txn exists, so a repeat writes no ledger row. A different op is
      // refused ahead of fresh_only, so its message wins when both apply.
      if (auto kept = request_keys::Find(db, key.player, key.key, now, rules)) {
        if (kept->op != client_op)
          throw OpError(op_code::kConflict, "This request key was used for another operation");
        if (key.fresh_only) throw OpError(op_code::kConflict, "This request key was used before");
        result = std::move(kept->answer);
        return;
      }
    }
    Txn txn(db, std::string(name), now);
    result = op(txn, caller, args);
    // Kept after the operation, since its answer is what gets stored. Keep can still throw on the
    // limit, which undoes the operation's balance changes as well.
    if (!key.empty()) request_keys::Keep(db, key.player, key.key, client_op, result, now, rules);
  });
  return result;
}

std::optional<request_keys::Kept> Wallet::Kept(const RequestKey& key) {
  if (key.empty()) return std::nullopt;
  request_keys::Rules rules;
  std::function<void(const RequestKey&)> before;
  {
    std::lock_guard lock(mu_);
    rules = key_rules_;
    before = before_keyed_;
  }
  if (before) before(key);
  const std::int64_t now = now_ms_();
  std::optional<request_keys::Kept> kept;
  db_.Transact([&](DbTxn& db) { kept = request_keys::Find(db, key.player, key.key, now, rules); });
  return kept;
}

void Wallet::SetKeyRules(request_keys::Rules rules) {
  {
    std::lock_guard lock(mu_);
    key_rules_ = rules;
  }
  const std::int64_t now = now_ms_();
  db_.Transact([&](DbTxn& db) { request_keys::ForgetExpired(db, now, rules); });
}

request_keys::Rules Wallet::key_rules() const {
  std::lock_guard lock(mu_);
  return key_rules_;
}

void Wallet::SetBeforeKeyedRun(std::function<void(const RequestKey&)> hook) {
  std::lock_guard lock(mu_);
  before_keyed_ = std::move(hook);
}

void Wallet::Book(std::string_view reason, const std::function<void(WalletTxn&)>& fn, const RequestKey& key) {
  if (reason.empty()) throw std::logic_error("wallet: a booking needs its reason");
  request_keys::Rules rules;
  std::function<void(const RequestKey&)> before;
  {
    std::lock_guard lock(mu_);
    rules = key_rules_;
    if (!key.empty()) before = before_keyed_;
  }
  if (before) before(key);
  const std::string client_op = key.op.empty() ? std::string(reason) : key.op;
  std::int64_t now = now_ms_();
  db_.Transact([&](DbTxn& db) {
    // Unlike in Run, a kept key is refused whatever op it names, because fn returns no result to
    // replay.
    if (!key.empty() && request_keys::Find(db, key.player, key.key, now, rules))
      throw OpError(op_code::kConflict, "This request key was used before");
    Txn txn(db, std::string(reason), now);
    fn(txn);
    if (!key.empty()) request_keys::Keep(db, key.player, key.key, client_op, nlohmann::json::object(), now, rules);
  });
}

TransferDone Wallet::Transfer(std::string_view reason, const CoinTransfer& t, const RequestKey& key) {
  if (t.amount <= 0 || t.from.empty() || t.to.empty() || t.from == t.to || reason.empty())
    throw OpError(op_code::kBadRequest, "bad transfer");
  TransferDone done;
  Book(reason, [&](WalletTxn& txn) {
    done = {};
    auto have = txn.Balance(t.from);
    auto theirs = txn.Balance(t.to);
    if (!have || !theirs) throw OpError(op_code::kCheckFailed, "no balance");
    std::int64_t amount = t.amount;
    if (*have < amount) {
      if (!t.up_to_balance) throw OpError(op_code::kCheckFailed, "not enough coins");
      // With 30 coins and a wanted 50 this moves 30; a negative balance gives 0 and so moves
      // nothing.
      amount = std::max<std::int64_t>(*have, 0);
    }
    // No ledger row is written here, yet Book still keeps the request key afterwards, so a repeat
    // is refused.
    if (amount == 0) {
      done = {*have, *theirs, 0};
      return;
    }
    done.from_balance = txn.Change(t.from, -amount, CoinForm::Number, t.reference);
    // If this side would pass the largest balance, Change throws and the charge above is undone
    // with the transaction.
    done.to_balance = txn.Change(t.to, amount, CoinForm::Number, t.reference);
    done.moved = amount;
  }, key);
  return done;
}

std::vector<LedgerRow> Wallet::Ledger(std::string_view player) const { return db_.Ledger(player); }

}  // namespace khela
