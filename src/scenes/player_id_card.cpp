#include "scenes/player_id_card.h"

#include <string>
#include <vector>

#include "accounts/player_records.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/storage/save_store.h"
#include "platform/lang/digits.h"
#include "platform/lang/language.h"
#include "platform/ui/text.h"

namespace khela {

void PlayerIdCard::Load() {
  SaveStore& save = engine().Get<SaveStore>();
  if (!save.HasKey(save_keys::kPlayerId)) return;
  id_ = save.GetString(save_keys::kPlayerId);
  if (idText) idText->text = id_;
}

void PlayerIdCard::OnUpdate() {
  if (id_.empty()) Load();
  ShowNameAndPhone();
}

void PlayerIdCard::ShowNameAndPhone() {
  SaveStore& save = engine().Get<SaveStore>();
  if (nameText && nameText->text.empty() && save.HasKey(save_keys::kPlayerName))
    nameText->text = save.GetString(save_keys::kPlayerName);
  if (!phoneText || !save.HasKey(save_keys::kPhoneNumber)) return;
  // The phone line follows the language's digits, like every number on the screen.
  Language& language = engine().Get<Language>();
  std::string now = LanguageCode(language.current());
  if (now == phoneShownFor_ && !phoneText->text.empty()) return;
  std::string masked = MaskedPhone(save.GetString(save_keys::kPhoneNumber));
  phoneText->text = language.current() == LanguageId::Bangla ? ToBengaliDigits(masked) : masked;
  phoneShownFor_ = now;
}

std::string MaskedPhone(const std::string& phone) {
  // Whole characters, so a number typed with Bengali digits masks the same way.
  std::vector<std::string> chars;
  for (size_t i = 0; i < phone.size();) {
    size_t n = 1;
    unsigned char lead = static_cast<unsigned char>(phone[i]);
    if (lead >= 0xF0) n = 4;
    else if (lead >= 0xE0) n = 3;
    else if (lead >= 0xC0) n = 2;
    chars.push_back(phone.substr(i, n));
    i += n;
  }
  size_t head = chars.size() >= 9 ? 3 : 0, tail = chars.size() >= 9 ? 3 : 2;
  if (chars.size() <= tail) return phone;
  std::string out;
  for (size_t i = 0; i < chars.size(); ++i) out += i < head || i + tail >= chars.size() ? chars[i] : "\u2022";
  return out;
}

void PlayerIdCard::Copy() {
  if (id_.empty()) Load();
  if (id_.empty()) return;
  engine().platform().SetClipboard(id_);
  if (!copiedText) return;
  copiedText->gameObject().SetActive(true);
  CancelInvokes();
  Invoke(kCopiedSeconds, [this] {
    if (copiedText) copiedText->gameObject().SetActive(false);
  });
}

}  // namespace khela
