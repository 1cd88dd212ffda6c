#pragma once
// Request keys: a client names each money operation with a key of its choosing, so
// that sending the operation again (an answer lost with the link) returns the first
// answer instead of acting twice. A key is kept, with the operation's name and its
// answer, as a server record under Admin/RequestKeys (no client reads or writes
// Admin), written in the same transaction as the operation's ledger rows. Keys
// belong to one player: the same key from another player is another request.
//
// Records are filed by period (the keep time long): a key is found while its period
// is the current or the one before and it is younger than the keep time; a player's
// older periods are removed whole when it keys a request, and at start.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace khela {

class DbTxn;

// The client's name for one money request: the player it belongs to, the key, and
// the client op it names (the wallet operation's own name when empty). An empty
// key asks for no check.
struct RequestKey {
  std::string player;
  std::string key;
  std::string op;
  // A kept key refuses (409) instead of answering again: for a booking inside a
  // larger request, whose caller would take a replayed answer for coins just moved.
  bool fresh_only = false;
  bool empty() const { return key.empty(); }
};

namespace request_keys {

// A key is 1 to 64 bytes of printable ASCII (0x21 to 0x7E) without "/", and not
// "." or "..": what a client makes from random hex or base64url text.
inline constexpr std::size_t kMaxKeyBytes = 64;
// Empty when the key is well formed, else why not.
std::string CheckKey(std::string_view key);

// How long a key is kept and how many one player may hold (in the current and the
// previous period together).
struct Rules {
  std::int64_t keep_ms = 24LL * 60 * 60 * 1000;
  std::int64_t per_player = 10000;
};

struct Kept {
  std::string op;         // the operation the key was used for
  nlohmann::json answer;  // its result, as first answered
};

// The kept answer of (player, key), or nullopt when the key is new (or expired).
std::optional<Kept> Find(DbTxn& txn, std::string_view player, std::string_view key, std::int64_t now_ms,
                         const Rules& rules);
// Keeps the key with its answer. Throws OpError(413) when the player already holds
// `per_player` keys.
void Keep(DbTxn& txn, std::string_view player, std::string_view key, std::string_view op,
          const nlohmann::json& answer, std::int64_t now_ms, const Rules& rules);
// Removes every player's periods that are out of time (at start: players who never
// key a request again would otherwise keep theirs).
void ForgetExpired(DbTxn& txn, std::int64_t now_ms, const Rules& rules);

}  // namespace request_keys
}  // namespace khela
