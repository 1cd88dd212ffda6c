/*
 * Turns the JSON of stored requests and of the server's player summary into plain structs, and
 * ledger entries into display text. The two request readers leave the member checks to the wire
 * layer, reduce its findings to one problem text, and copy the members over. ReadPlayerSummary
 * instead picks its fields from the reply itself and falls back to a default where one is absent.
 * LedgerText then joins the lines it collected, using LedgerReasonWords for each.
 */
#include "wallet/request_info.h"

#include "platform/services/wire/requests.h"
#include "wallet/coin_value.h"

namespace khela {

namespace {

using nlohmann::json;
namespace wr = wire::requests;

// The first problem of a record, in the order of its members, as the console words it.
std::string ProblemOf(const wr::RequestRecord& read) {
  if (!read.isRecord) return "not a request record";
  // The Amount check sits inside the loop, so a member that is missing or not text ahead of Amount
  // is reported first.
  for (const wr::RequestRecord::Read& m : read.members) {
    if (m.state == wr::RequestRecord::State::Missing) return std::string("missing ") + m.name;
    if (m.state == wr::RequestRecord::State::NotText) return std::string("not text: ") + m.name;
    // The string_view makes this a comparison of characters, not of pointers.
    if (m.name == std::string_view(wr::kAmount) && !read.amount)
      return "Amount is not a whole number of coins: \"" + m.text + "\"";
  }
  return {};
}

// 1 to 9 digits always fit the balance's 32 bits.
int32_t AmountOf(const wr::RequestRecord& read) { return read.amount ? static_cast<int32_t>(*read.amount) : 0; }

}  // namespace

DepositInfo ReadDepositInfo(const std::string& key, const json& record) {
  const wr::RequestRecord read = wr::ReadDepositRecord(record);
  DepositInfo info;
  info.PlayerID = key;
  info.problem = ProblemOf(read);
  // The key and problem are set before this return, so even a record that is no object yields a
  // row with its id and a reason. The other fields keep their defaults, with an amount of 0.
  if (!read.isRecord) return info;
  info.m_ByBkash = read.Flag(wr::kByBkash);
  info.m_ByNagad = read.Flag(wr::kByNagad);
  info.m_PhoneNumber = read.Text(wr::kPhoneNumber);
  info.m_Amount = AmountOf(read);
  info.m_Transaction = read.Text(wr::kTransaction);
  return info;
}

WindrawInfo ReadWindrawInfo(const std::string& key, const json& record) {
  const wr::RequestRecord read = wr::ReadWithdrawalRecord(record);
  WindrawInfo info;
  info.PlayerID = key;
  info.problem = ProblemOf(read);
  if (!read.isRecord) return info;
  info.m_haveBkash = read.Flag(wr::kHaveBkash);
  info.m_HaveNagad = read.Flag(wr::kHaveNagad);
  info.m_PhoneNumber = read.Text(wr::kPhoneNumber);
  info.m_Amount = AmountOf(read);
  return info;
}

PlayerSummary ReadPlayerSummary(const json& result) {
  PlayerSummary s;
  if (!result.is_object()) return s;
  // A balance that cannot be parsed leaves known false, which keeps "nothing stored" apart from a
  // real balance of 0.
  if (std::optional<int32_t> b = ParseCoinValue(result.value(wr::kBalance, json()))) {
    s.known = true;
    s.balance = *b;
  }
  const json rows = result.value(wr::kRows, json::array());
  if (rows.is_array())
    for (const json& row : rows) {
      if (!row.is_object()) continue;
      LedgerLine line;
      line.reason = row.value(wr::kRowReason, std::string());
      const json delta = row.value(wr::kRowDelta, json());
      // A delta that is not an integer counts as 0; the line stays, so its reason can still be
      // read.
      line.delta = delta.is_number_integer() ? delta.get<int64_t>() : 0;
      s.lines.push_back(std::move(line));
    }
  // An absent flag counts as a match: silence from the server raises no alarm on a row.
  s.ledgerMatches = result.value(wr::kLedgerMatches, true);
  const json seen = result.value(wr::kReferenceSeen, json());
  s.referenceSeen = seen.is_boolean() && seen.get<bool>();
  return s;
}

std::string LedgerReasonWords(const std::string& reason) {
  // Several operations share the same words, so this mapping cannot be turned back into an
  // operation name.
  static const std::pair<const char*, const char*> kWords[] = {
      {"signup.email", "Sign-up gift"},
      {"signup.phone", "Sign-up gift"},
      {"deposit.request", "Deposit requested"},
      {"admin.deposit.decide", "Deposit accepted"},
      {"withdraw.request", "Withdrawal requested"},
      {"admin.withdraw.decide", "Withdrawal decided"},
      {"wallet.referral", "Referral reward"},
      {"referral.pair", "Referral reward"},
      {"wheel.spin", "Reward wheel"},
      {"ad.complete", "Rewarded ad"},
      {"duel.spin", "Duel"},
      {"room.flip", "Duel"},
      {"board.stake", "Board match stake"},
      {"board.pot", "Board match won"},
      {"board.refund", "Board match stake back"},
  };
  for (const auto& [op, words] : kWords)
    if (reason == op) return words;
  return reason;
}

std::string LedgerText(const PlayerSummary& summary, size_t maxLines) {
  std::string text;
  // Lines arrive newest first, so the limit drops the oldest: with five lines and maxLines 3,
  // indexes 0 to 2 are used.
  for (size_t i = 0; i < summary.lines.size() && i < maxLines; ++i) {
    const LedgerLine& l = summary.lines[i];
    if (!text.empty()) text += '\n';
    // Only gains need a sign added: 15 becomes "+15", while -200 already carries its minus and 0
    // stays bare.
    text += (l.delta > 0 ? "+" : "") + std::to_string(l.delta) + "  " + LedgerReasonWords(l.reason);
  }
  return text.empty() ? "No ledger rows" : text;
}

}  // namespace khela
