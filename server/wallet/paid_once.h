#pragma once
// Rewards that are paid once per key (a referral pair, a phone number's sign-up
// coins), kept by the store's paid-once markers (DbTxn::paid_once), which no
// database op reaches: a client cannot remove the record to be paid again. The
// backfills run inside the caller's open transaction.
#include <functional>
#include <string>
#include <string_view>

namespace khela {
class DbTxn;
}

namespace khela::paid_once {

inline constexpr const char* kReferralPair = "referral.pair";
inline constexpr const char* kPhoneSignup = "signup.phone";

// The key of a pair of players, the same in either order.
std::string PairKey(std::string_view a, std::string_view b);
// The digits of a phone number however it was typed ("+880 1711-000002" -> "8801711000002").
std::string PhoneDigits(std::string_view phone);
// True for text made only of what a typed phone number holds (digits, spaces, "+-()"),
// with at least one digit. Email players' ids always hold a letter.
bool LooksLikePhone(std::string_view text);

// Fills the markers from the ledger's rows of payments made before they existed
// (first payment wins). Idempotent.
void BackfillPhoneSignups(DbTxn& txn, std::string_view reason);
void BackfillReferralPairs(DbTxn& txn, std::string_view reason, std::string_view reference_prefix);
// Rows of `reason` whose reference starts with `reference_prefix`: (kind, key(rest of
// the reference)) paid to the row's player.
void BackfillReferences(DbTxn& txn, std::string_view kind, std::string_view reason,
                        std::string_view reference_prefix, const std::function<std::string(std::string_view)>& key);

}  // namespace khela::paid_once
