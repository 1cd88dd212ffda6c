#pragma once
// Rewards that are paid once per key (a referral pair, a phone number's sign-up
// coins), kept in a server table that no database op reaches: a client cannot
// remove the record to be paid again. Every function runs inside the caller's
// open transaction.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace khela::paid_once {

inline constexpr const char* kReferralPair = "referral.pair";
inline constexpr const char* kPhoneSignup = "signup.phone";

void CreateTable(sqlite3* db);
// The player the reward of (kind, key) went to, or nullopt when it was never paid.
std::optional<std::string> Holder(sqlite3* db, std::string_view kind, std::string_view key);
// Records the payment; false (and nothing written) when (kind, key) was paid before.
bool Record(sqlite3* db, std::string_view kind, std::string_view key, std::string_view player,
            std::int64_t time_ms);

// The key of a pair of players, the same in either order.
std::string PairKey(std::string_view a, std::string_view b);
// The digits of a phone number however it was typed ("+880 1711-000002" -> "8801711000002").
std::string PhoneDigits(std::string_view phone);
// True for text made only of what a typed phone number holds (digits, spaces, "+-()"),
// with at least one digit. Email players' ids always hold a letter.
bool LooksLikePhone(std::string_view text);

// Fills the table from the ledger's rows of payments made before it existed (first
// payment wins). Idempotent.
void BackfillPhoneSignups(sqlite3* db, std::string_view reason);
void BackfillReferralPairs(sqlite3* db, std::string_view reason, std::string_view reference_prefix);
// Rows of `reason` whose reference starts with `reference_prefix`: (kind, key(rest of
// the reference)) paid to the row's player.
void BackfillReferences(sqlite3* db, std::string_view kind, std::string_view reason,
                        std::string_view reference_prefix, const std::function<std::string(std::string_view)>& key);

}  // namespace khela::paid_once
