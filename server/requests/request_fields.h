#pragma once
// The members of a deposit or withdrawal request: checked as they arrive from a
// player (bounded, refusals are OpError 400) and read back from a stored request
// (which may be malformed: old data, an operator's write).
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/services/wire/requests.h"

namespace khela::requests {

inline constexpr std::size_t kMaxPhoneBytes = 32;
inline constexpr std::size_t kMaxTransactionBytes = 64;
using wire::requests::kMaxAmountDigits;
inline constexpr std::int64_t kSmallestWithdrawal = 1999;

// The key under "Deposit Result"/"WithDraw Result" of a request whose Amount is
// not a decimal.
inline constexpr const char* kInvalidAmountKey = "invalid";

// 1 to 9 decimal digits, nothing else, value at least 1 (leading zeros allowed).
using wire::requests::ParseAmount;

// A player's request as sent: every member validated, Amount in plain decimal.
// Throws OpError(400) naming the first bad member.
nlohmann::json DepositFromArgs(const nlohmann::json& args);
nlohmann::json WithdrawalFromArgs(const nlohmann::json& args);

// A stored request as a decision sees it.
struct StoredRequest {
  std::optional<std::int64_t> amount;  // nullopt: Amount missing or not a decimal
  std::string problem;                 // empty when the record is well formed
  std::string transaction;             // deposits: the Transaction member (when a string)
  std::string AmountKey() const { return amount ? std::to_string(*amount) : kInvalidAmountKey; }
};
StoredRequest ReadDeposit(const nlohmann::json& stored);
StoredRequest ReadWithdrawal(const nlohmann::json& stored);

}  // namespace khela::requests
