#pragma once
// Request keys: a client names each money operation with a key of its choosing, so
// that sending the operation again (an answer lost with the link) returns the first
// answer instead of acting twice. A key is kept, with the operation's name and its
// answer, in a server table that no database op reaches, written in the same
// transaction as the operation's ledger rows. Keys belong to one player: the same
// key from another player is another request. Every function runs inside the
// caller's open transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

struct sqlite3;

namespace khela::request_keys {

// A key is 1 to 64 bytes of printable ASCII (0x21 to 0x7E): what a client makes
// from random hex or base64 text, and nothing a log line could be broken with.
inline constexpr std::size_t kMaxKeyBytes = 64;
// Empty when the key is well formed, else why not.
std::string CheckKey(std::string_view key);

// How long a key is kept and how many one player may hold within that time.
struct Rules {
  std::int64_t keep_ms = 24LL * 60 * 60 * 1000;
  std::int64_t per_player = 10000;
};

struct Kept {
  std::string op;       // the operation the key was used for
  nlohmann::json answer;  // its result, as first answered
};

void CreateTable(sqlite3* db);
// The kept answer of (player, key), or nullopt when the key is new (or expired).
std::optional<Kept> Find(sqlite3* db, std::string_view player, std::string_view key, std::int64_t now_ms,
                         const Rules& rules);
// Keeps the key with its answer. Forgets the player's expired keys first; throws
// OpError(413) when the player already holds `per_player` live keys.
void Keep(sqlite3* db, std::string_view player, std::string_view key, std::string_view op,
          const nlohmann::json& answer, std::int64_t now_ms, const Rules& rules);

// Forgets every player's expired keys (at start: players who never key a request
// again would otherwise keep theirs).
void ForgetExpired(sqlite3* db, std::int64_t now_ms, const Rules& rules);

}  // namespace khela::request_keys
