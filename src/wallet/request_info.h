#pragma once
// The open requests as the console holds them, read member by member from the stored
// records (CoinRequest/List/{id}, WithDraw/List/{id}). A record that cannot be read as
// expected (not an object, a member missing or not text, an Amount that is not a
// decimal integer) still gives a row, with `problem` saying why; such a row cannot be
// accepted.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace khela {

struct DepositInfo {
  std::string PlayerID;
  bool m_ByBkash = false;
  bool m_ByNagad = false;
  std::string m_PhoneNumber;
  int32_t m_Amount = 0;
  std::string m_Transaction;
  std::string problem;  // empty: well formed
};

struct WindrawInfo {
  std::string PlayerID;
  bool m_haveBkash = false;
  bool m_HaveNagad = false;
  std::string m_PhoneNumber;
  int32_t m_Amount = 0;
  std::string problem;
};

DepositInfo ReadDepositInfo(const std::string& key, const nlohmann::json& record);
WindrawInfo ReadWindrawInfo(const std::string& key, const nlohmann::json& record);

// What the server's "admin.player.summary" tells about a player.
struct LedgerLine {
  std::string reason;
  int64_t delta = 0;
};
struct PlayerSummary {
  bool known = false;  // a balance was stored
  int32_t balance = 0;
  std::vector<LedgerLine> lines;  // newest first
  bool ledgerMatches = true;
  // The player's open deposit names a payment reference accepted before, or one another
  // open request names too.
  bool referenceSeen = false;
};
PlayerSummary ReadPlayerSummary(const nlohmann::json& result);
// A ledger reason (a wallet operation's name, "admin.deposit.decide") in words an
// operator reads ("Deposit accepted"); a reason it does not know comes back as it is.
std::string LedgerReasonWords(const std::string& reason);
// "+15  Referral reward" style lines (the signed change, the reason in words), one a
// line, newest first; "No ledger rows" when there are none.
std::string LedgerText(const PlayerSummary& summary, size_t maxLines);

}  // namespace khela
