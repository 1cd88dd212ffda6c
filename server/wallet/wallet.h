#pragma once
// Every change of a balance (users/{id}/CoinData) goes through a wallet operation
// registered here by its module. An operation runs inside one store transaction:
// it reads and checks what it must through WalletTxn, changes balances (each
// change appends a ledger row in the same transaction) and may write other nodes
// (a request's result, a claimed marker). Throwing OpError rolls everything back.
// There is deliberately no client op that adds coins by itself: a module exposes
// its own op, which verifies its reason before calling Run.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/base/session.h"
#include "server/db/ledger_row.h"
#include "server/wallet/request_keys.h"

namespace khela {

class Database;

// How a flow stores the balance it writes: a JSON number or decimal text.
enum class CoinForm { Number, Text };

class WalletTxn {
 public:
  virtual ~WalletTxn() = default;
  // The stored balance parsed as a signed 32-bit decimal integer (number or text);
  // nullopt when the player has no CoinData. Throws OpError(422) if unreadable.
  virtual std::optional<std::int64_t> Balance(std::string_view player) = 0;
  // Adds `delta` (negative to charge) to the player's balance, writes it in `form`
  // and appends the ledger row. Throws OpError(422) when the player has no
  // balance, or the result is negative or beyond 32 bits. Returns the new balance.
  virtual std::int64_t Change(std::string_view player, std::int64_t delta, CoinForm form,
                              std::string_view reference) = 0;
  // Reads/writes other nodes in the same transaction ("/"-joined paths; null removes).
  // Writing a CoinData node through Set is refused (std::logic_error).
  virtual std::optional<nlohmann::json> Get(std::string_view path) = 0;
  virtual void Set(std::string_view path, const nlohmann::json& value) = 0;
  // Rewards paid once per key (server/wallet/paid_once.h), in a server table that no
  // database op reaches. PaidTo: who got (kind, key), nullopt when nobody did.
  // RecordPaid: false (nothing written) when (kind, key) was paid before.
  virtual std::optional<std::string> PaidTo(std::string_view kind, std::string_view key) = 0;
  virtual bool RecordPaid(std::string_view kind, std::string_view key, std::string_view player) = 0;
};

// args: the op's own arguments; the session is the caller's (admin flag, player id).
// An operation runs under the database's lock: it must not call back into the
// ServerCore (Push, Call); push events from the op handler after Run returns.
using WalletOperation =
    std::function<nlohmann::json(WalletTxn& txn, const Session& caller, const nlohmann::json& args)>;

// A move of coins from one existing balance to another: it never creates coins.
struct CoinTransfer {
  std::string from;
  std::string to;
  std::int64_t amount = 0;  // > 0
  std::string reference;    // the ledger rows' reference
  // true: moves at most what `from` has (all of a short balance, nothing from 0);
  // false: a short balance refuses the move.
  bool up_to_balance = false;
};

struct TransferDone {
  std::int64_t from_balance = 0;
  std::int64_t to_balance = 0;
  std::int64_t moved = 0;  // coins that changed hands
};

class Wallet {
 public:
  Wallet(Database& db, std::function<std::int64_t()> now_ms);

  // Adds an operation; its name is the ledger rows' reason. Throws if taken.
  void Register(std::string name, WalletOperation op);
  bool Has(std::string_view name) const;

  // Runs a registered operation in one store transaction (all or nothing).
  // Throws OpError (the operation's, or 404 for an unknown name). The core's
  // listeners are told about every changed path after commit.
  nlohmann::json Run(std::string_view name, const Session& caller, const nlohmann::json& args);
  // The same under a request key: when the key's player used it before (within the
  // keep time), the first answer is returned and nothing runs; 409 when it named
  // another op. Else the operation runs and the key is kept with its answer in the
  // same transaction, so a repeat that comes while the first is committing finds it
  // once that commit ended (or joins it). A refused operation keeps no key: its
  // repeat is checked again.
  nlohmann::json Run(std::string_view name, const Session& caller, const nlohmann::json& args,
                     const RequestKey& key);
  // The kept answer of a key, read inside a write transaction (so a first still
  // committing is seen, and the caller's answer waits for the same commit).
  std::optional<request_keys::Kept> Kept(const RequestKey& key);

  // Sets how long keys are kept and how many per player; forgets the expired ones.
  void SetKeyRules(request_keys::Rules rules);
  request_keys::Rules key_rules() const;
  // Tests only: runs at the start of every keyed Run and Kept, before its transaction (a
  // test learns that a repeat has come while it holds the first's commit).
  void SetBeforeKeyedRun(std::function<void(const RequestKey&)> hook);

  // Typed calls of server code (room logic): no op is looked up by name and
  // nothing goes through JSON. `reason` is the ledger rows' reason; failures throw
  // OpError as an operation's do.
  //
  // Runs `fn` in one store transaction (all or nothing), as Run runs an operation.
  // With a request key (a booking inside a keyed room request) the key is kept in the
  // same transaction; a key kept before refuses the booking (409) and books nothing.
  void Book(std::string_view reason, const std::function<void(WalletTxn& txn)>& fn, const RequestKey& key = {});
  // Moves the coins in one transaction, a ledger row per side (a move of nothing
  // writes nothing). Refuses (422) when either player has no balance or `from`
  // is short (unless up_to_balance), (400) for a move that is not one.
  TransferDone Transfer(std::string_view reason, const CoinTransfer& transfer, const RequestKey& key = {});

  // "<start>.<n>": the number of this server's start on its database (kept there, one
  // more at every start, so it never comes back after a restart or a crash) and a count
  // within this start. Every ledger reference the server makes holds one, so no two
  // bookings share a reference over the life of the database. Thread-safe.
  std::string UniqueTag();
  // The start number UniqueTag uses.
  std::int64_t start() const { return start_; }

  // Ledger rows of one player, oldest first.
  std::vector<LedgerRow> Ledger(std::string_view player) const;

  // The two validated sign-in writes record their credit with this (inside the
  // database write's transaction). Not reachable from any op.
  static constexpr const char* kEmailSignupReason = "signup.email";
  static constexpr const char* kPhoneSignupReason = "signup.phone";

 private:
  Database& db_;
  std::function<std::int64_t()> now_ms_;
  mutable std::mutex mu_;
  std::map<std::string, WalletOperation, std::less<>> ops_;
  request_keys::Rules key_rules_;
  std::function<void(const RequestKey&)> before_keyed_;
  std::int64_t start_ = 0;
  std::atomic<std::uint64_t> tags_{0};
};

}  // namespace khela
