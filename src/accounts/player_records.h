#pragma once
// The player records kept at users/{id}: the email account's UploadProfile and the
// phone account's DataHoldr, written as compact JSON with members in field order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace khela {

struct UploadProfile {
  std::string Name;
  std::string Gmail;
  std::string PhoneNumber;
  std::string CoinData;  // decimal text ("50" for a new account)

  std::string ToJson() const;
  // Reads a stored record; CoinData may be stored as a number or as text. nullopt when
  // the text is not an object or a member has another type.
  static std::optional<UploadProfile> FromJson(std::string_view json);
};

struct DataHoldr {
  std::string PlayerName;
  int32_t CoinData = 0;
  std::string Gmail;

  std::string ToJson() const;
};

// The save-store keys of the signed-in player.
namespace save_keys {
inline constexpr const char* kPlayerId = "PlayerID";
inline constexpr const char* kPlayerName = "PlayerName";
inline constexpr const char* kPhoneNumber = "PhoneNumber";
inline constexpr const char* kGmail = "Gmail";
inline constexpr const char* kLoged = "Loged";
}  // namespace save_keys

// The local picture file, relative to the data folder.
inline constexpr const char* kLocalPicturePath = "Resources/ProfilePic.png";

}  // namespace khela
