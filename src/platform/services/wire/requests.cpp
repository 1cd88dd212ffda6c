/*
 * Turns a stored request's JSON into a RequestRecord, keeping malformed data visible instead of
 * failing. Both readers pass their member table to one template, which notes each member's state
 * in table order and parses the amount separately.
 */
#include "platform/services/wire/requests.h"

namespace khela::wire::requests {

namespace {

template <std::size_t N>
RequestRecord Read(const nlohmann::json& stored, const Member (&members)[N]) {
  RequestRecord r;
  if (!stored.is_object()) return r;
  r.isRecord = true;
  for (const Member& m : members) {
    auto it = stored.find(m.name);
    if (it == stored.end())
      r.members.push_back({m.name, RequestRecord::State::Missing, {}});
    else if (!it->is_string())
      r.members.push_back({m.name, RequestRecord::State::NotText, {}});
    else
      r.members.push_back({m.name, RequestRecord::State::Text, it->get<std::string>()});
  }
  if (auto it = stored.find(kAmount); it != stored.end()) r.amount = ParseAmount(*it);
  return r;
}

}  // namespace

std::optional<std::int64_t> ParseAmount(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string& s = value.get_ref<const std::string&>();
  // Capping the length before the loop keeps n at or below 999999999, so it cannot overflow.
  if (s.empty() || s.size() > kMaxAmountDigits) return std::nullopt;
  std::int64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  // "000" is refused here, while "007" gives 7.
  if (n < 1) return std::nullopt;
  return n;
}

std::string RequestRecord::Text(std::string_view name) const {
  // Read here is the nested struct, not the template above. An unlisted name gives empty text, so
  // Flag is false for it.
  for (const Read& m : members)
    if (m.name == name) return m.state == State::Text ? m.text : std::string();
  return {};
}

RequestRecord ReadDepositRecord(const nlohmann::json& stored) { return Read(stored, kDepositMembers); }
RequestRecord ReadWithdrawalRecord(const nlohmann::json& stored) { return Read(stored, kWithdrawalMembers); }

}  // namespace khela::wire::requests
