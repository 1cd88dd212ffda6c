#pragma once
// Deposit and withdrawal requests as the client and khela-server share them: the ops
// that file, decide and show them, where they are kept, their members, and the one reader
// of a stored request. A player files a request with the members as the op's args; the
// server keeps it at CoinRequest/List/{player} or WithDraw/List/{player} until the admin
// role decides it, and writes the decision under users/{player}/"Deposit Result" or
// "WithDraw Result". Each side words a malformed record's problem its own way from the
// same reading.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace khela::wire::requests {

// --- ops ---
inline constexpr const char* kDepositRequestOp = "deposit.request";
inline constexpr const char* kWithdrawRequestOp = "withdraw.request";
inline constexpr const char* kPayToOp = "deposit.payTo";
inline constexpr const char* kDepositDecideOp = "admin.deposit.decide";
inline constexpr const char* kWithdrawDecideOp = "admin.withdraw.decide";
inline constexpr const char* kPlayerSummaryOp = "admin.player.summary";

// --- where they are kept ---
inline constexpr const char* kDepositList = "CoinRequest/List";
inline constexpr const char* kWithdrawalList = "WithDraw/List";
inline constexpr const char* kDepositResult = "Deposit Result";
inline constexpr const char* kWithdrawalResult = "WithDraw Result";

// --- the ops' members ---
inline constexpr const char* kPlayer = "player";    // decide and summary: whose request or summary
inline constexpr const char* kAccept = "accept";    // decide: true accepts, false refuses
inline constexpr const char* kBalance = "balance";  // the player's balance after the op
// deposit.payTo's answer: the accounts to pay to (null when not set).
inline constexpr const char* kPayToBkash = "bkash";
inline constexpr const char* kPayToNagad = "nagad";
// A decision, kept at users/{player}/{result}/{amount}/{time} and answered by decide.
inline constexpr const char* kDecision = "decision";
inline constexpr const char* kDecisionAmount = "amount";
inline constexpr const char* kDecisionTime = "time";
inline constexpr const char* kAccepted = "Accepted";
inline constexpr const char* kRejected = "Rejected";
// admin.player.summary's answer: {player, balance, ledgerSum, ledgerMatches,
// referenceSeen, rows: [{seq, delta, balance, reason, reference, time}]}.
inline constexpr const char* kLedgerSum = "ledgerSum";
inline constexpr const char* kLedgerMatches = "ledgerMatches";
inline constexpr const char* kReferenceSeen = "referenceSeen";
inline constexpr const char* kRows = "rows";
inline constexpr const char* kRowSeq = "seq";
inline constexpr const char* kRowDelta = "delta";
inline constexpr const char* kRowReason = "reason";
inline constexpr const char* kRowReference = "reference";
inline constexpr const char* kRowTime = "time";

// --- the records' members ---
inline constexpr const char* kByBkash = "ByBkash";
inline constexpr const char* kByNagad = "ByNagad";
inline constexpr const char* kHaveBkash = "haveBkash";
inline constexpr const char* kHaveNagad = "HaveNagad";
inline constexpr const char* kPhoneNumber = "PhoneNumber";
inline constexpr const char* kAmount = "Amount";
inline constexpr const char* kTransaction = "Transaction";
// A flag member holds one of these two texts.
inline constexpr const char* kTrue = "True";
inline constexpr const char* kFalse = "False";

enum class Field { Flag, Phone, Amount, Transaction };
struct Member {
  const char* name;
  Field field;
};
// The members of each record, in the order they are filed, stored and checked.
inline constexpr Member kDepositMembers[] = {{kByBkash, Field::Flag},
                                             {kByNagad, Field::Flag},
                                             {kPhoneNumber, Field::Phone},
                                             {kAmount, Field::Amount},
                                             {kTransaction, Field::Transaction}};
inline constexpr Member kWithdrawalMembers[] = {
    {kHaveBkash, Field::Flag}, {kHaveNagad, Field::Flag}, {kPhoneNumber, Field::Phone}, {kAmount, Field::Amount}};

inline constexpr std::size_t kMaxAmountDigits = 9;
// An Amount: decimal text of 1 to 9 digits, nothing else (leading zeros allowed), value
// at least 1.
std::optional<std::int64_t> ParseAmount(const nlohmann::json& value);

// A stored request read member by member. Old data or an operator's write may leave it
// malformed: not an object, a member missing or not text, an Amount that is no whole
// number of coins.
struct RequestRecord {
  enum class State { Text, Missing, NotText };
  struct Read {
    const char* name;
    State state;
    std::string text;  // the member's text when State::Text
  };

  bool isRecord = false;
  std::vector<Read> members;           // in the record's order; empty when not a record
  std::optional<std::int64_t> amount;  // nullopt: Amount missing, not text or not a whole number

  // The text of a member; empty when it is missing or not text.
  std::string Text(std::string_view name) const;
  // A flag member holds "True".
  bool Flag(std::string_view name) const { return Text(name) == kTrue; }
};
RequestRecord ReadDepositRecord(const nlohmann::json& stored);
RequestRecord ReadWithdrawalRecord(const nlohmann::json& stored);

}  // namespace khela::wire::requests
