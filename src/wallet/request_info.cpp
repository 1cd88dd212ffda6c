#include "wallet/request_info.h"

#include "wallet/coin_value.h"

namespace khela {

namespace {

using nlohmann::json;

// Reads one text member; records the first problem met.
std::string Member(const json& record, const char* name, std::string& problem) {
  auto it = record.find(name);
  if (it == record.end() || !it->is_string()) {
    if (problem.empty()) problem = std::string(it == record.end() ? "missing " : "not text: ") + name;
    return {};
  }
  return it->get<std::string>();
}

int32_t AmountOf(const json& record, std::string& problem) {
  std::string before = problem;
  std::string text = Member(record, "Amount", problem);
  if (problem != before) return 0;
  // 1 to 9 decimal digits, nothing else, at least 1: what the server files.
  bool digits = !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
  std::optional<int32_t> amount = digits ? ParseCoinText(text) : std::nullopt;
  if (!amount || *amount <= 0) {
    if (problem.empty()) problem = "Amount is not a whole number of coins: \"" + text + "\"";
    return 0;
  }
  return *amount;
}

}  // namespace

DepositInfo ReadDepositInfo(const std::string& key, const json& record) {
  DepositInfo info;
  info.PlayerID = key;
  if (!record.is_object()) {
    info.problem = "not a request record";
    return info;
  }
  info.m_ByBkash = Member(record, "ByBkash", info.problem) == "True";
  info.m_ByNagad = Member(record, "ByNagad", info.problem) == "True";
  info.m_PhoneNumber = Member(record, "PhoneNumber", info.problem);
  info.m_Amount = AmountOf(record, info.problem);
  info.m_Transaction = Member(record, "Transaction", info.problem);
  return info;
}

WindrawInfo ReadWindrawInfo(const std::string& key, const json& record) {
  WindrawInfo info;
  info.PlayerID = key;
  if (!record.is_object()) {
    info.problem = "not a request record";
    return info;
  }
  info.m_haveBkash = Member(record, "haveBkash", info.problem) == "True";
  info.m_HaveNagad = Member(record, "HaveNagad", info.problem) == "True";
  info.m_PhoneNumber = Member(record, "PhoneNumber", info.problem);
  info.m_Amount = AmountOf(record, info.problem);
  return info;
}

PlayerSummary ReadPlayerSummary(const json& result) {
  PlayerSummary s;
  if (!result.is_object()) return s;
  if (std::optional<int32_t> b = ParseCoinValue(result.value("balance", json()))) {
    s.known = true;
    s.balance = *b;
  }
  const json rows = result.value("rows", json::array());
  if (rows.is_array())
    for (const json& row : rows) {
      if (!row.is_object()) continue;
      LedgerLine line;
      line.reason = row.value("reason", std::string());
      const json delta = row.value("delta", json());
      line.delta = delta.is_number_integer() ? delta.get<int64_t>() : 0;
      s.lines.push_back(std::move(line));
    }
  s.ledgerMatches = result.value("ledgerMatches", true);
  const json seen = result.value("referenceSeen", json());
  s.referenceSeen = seen.is_boolean() && seen.get<bool>();
  return s;
}

std::string LedgerText(const PlayerSummary& summary, size_t maxLines) {
  std::string text;
  for (size_t i = 0; i < summary.lines.size() && i < maxLines; ++i) {
    const LedgerLine& l = summary.lines[i];
    if (!text.empty()) text += '\n';
    text += (l.delta > 0 ? "+" : "") + std::to_string(l.delta) + "  " + l.reason;
  }
  return text.empty() ? "No ledger rows" : text;
}

}  // namespace khela
