/*
 * Writes the two player records as JSON text and reads the email account's record back. Both
 * directions take the member names from the same wire constants, so a stored record and its reader
 * stay in step.
 */
#include "accounts/player_records.h"

#include <nlohmann/json.hpp>

#include "platform/services/wire/players.h"
#include "platform/storage/json_record.h"
#include "wallet/coin_value.h"

namespace khela {

std::string UploadProfile::ToJson() const {
  return JsonRecord().Add(wire::players::kName, Name).Add(wire::players::kGmail, Gmail).Add(wire::players::kPhoneNumber, PhoneNumber).Add(wire::players::kCoinData, CoinData).Dump();
}

std::optional<UploadProfile> UploadProfile::FromJson(std::string_view json) {
  // With exceptions off, malformed text gives a discarded value, which is not an object, so the
  // next test covers both cases.
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (!doc.is_object()) return std::nullopt;
  UploadProfile out;
  // Returns false only for a member of another type, which rejects the whole record.
  auto text = [&](const char* name, std::string& into) {
    auto it = doc.find(name);
    if (it == doc.end()) return true;  // a missing member keeps its default
    if (!it->is_string()) return false;
    into = it->get<std::string>();
    return true;
  };
  if (!text(wire::players::kName, out.Name) || !text(wire::players::kGmail, out.Gmail) || !text(wire::players::kPhoneNumber, out.PhoneNumber)) return std::nullopt;
  if (auto it = doc.find(wire::players::kCoinData); it != doc.end()) {
    // A stored 50 and a stored "50" both become "50"; 1.5, true or null rejects the record.
    if (it->is_string()) out.CoinData = it->get<std::string>();
    else if (it->is_number_integer()) out.CoinData = it->dump();
    else return std::nullopt;
  }
  return out;
}

std::string DataHoldr::ToJson() const {
  return JsonRecord().Add(wire::players::kPlayerName, PlayerName).Add(wire::players::kCoinData, CoinData).Add(wire::players::kGmail, Gmail).Dump();
}

}  // namespace khela
