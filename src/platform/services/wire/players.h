#pragma once
// A player's records in the tree as the client and khela-server share them: where they
// are kept (users/{id}), the balance member, the sign-in records' members, and the
// referral op that pays a pair once and marks it under ReferredPlayer.
namespace khela::wire::players {

// --- where they are kept ---
inline constexpr const char* kUsers = "users";                    // users/{id}: the player's record
inline constexpr const char* kCoinData = "CoinData";              // users/{id}/CoinData: the balance
inline constexpr const char* kReferredPlayer = "ReferredPlayer";  // users/{id}/ReferredPlayer/{other}: paid pairs

// --- the sign-in records' members: the email account's (Name, Gmail, PhoneNumber,
// CoinData as text) and the phone account's (PlayerName, CoinData as a number, Gmail) ---
inline constexpr const char* kName = "Name";
inline constexpr const char* kGmail = "Gmail";
inline constexpr const char* kPhoneNumber = "PhoneNumber";
inline constexpr const char* kPlayerName = "PlayerName";

// --- the referral op: {code: the other player's id or phone digits}: {paid, balance} ---
inline constexpr const char* kReferralOp = "wallet.referral";
inline constexpr const char* kCode = "code";
inline constexpr const char* kPaid = "paid";
inline constexpr const char* kBalance = "balance";

}  // namespace khela::wire::players
