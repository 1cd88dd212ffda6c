#pragma once
// Every change of a balance (users/{id}/CoinData) goes through a wallet operation
// registered here by its module. An operation runs inside one SQLite transaction:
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

#include "server/core/session.h"

namespace khela {

class Database;

// How a flow stores the balance it writes: a JSON number or decimal text.
enum class CoinForm { Number, Text };

struct LedgerRow {
  std::int64_t seq = 0;
  std::string player;
  std::int64_t delta = 0;
  std::int64_t balance_after = 0;
  std::string reason;     // the operation's name
  std::string reference;  // what the change refers to (request key, room, reward id)
  std::int64_t time_ms = 0;
};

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

class Wallet {
 public:
  Wallet(Database& db, std::function<std::int64_t()> now_ms);

  // Adds an operation; its name is the ledger rows' reason. Throws if taken.
  void Register(std::string name, WalletOperation op);
  bool Has(std::string_view name) const;

  // Runs a registered operation in one SQLite transaction (all or nothing).
  // Throws OpError (the operation's, or 404 for an unknown name). The core's
  // listeners are told about every changed path after commit.
  nlohmann::json Run(std::string_view name, const Session& caller, const nlohmann::json& args);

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
  std::int64_t start_ = 0;
  std::atomic<std::uint64_t> tags_{0};
};

}  // namespace khela
