/*
 * Copies the saved player name and phone number into two labels, at the start and again in each
 * frame that finds the name label empty; a missing label or key changes nothing.
 */
#include "accounts/profile.h"

#include "accounts/player_records.h"
#include "platform/engine/engine.h"
#include "platform/storage/save_store.h"
#include "platform/ui/text.h"

namespace khela {

void Profile::LoadData() {
  SaveStore& save = engine().Get<SaveStore>();
  if (PlayerName && save.HasKey(save_keys::kPlayerName))
    PlayerName->text = "Player Name: " + save.GetString(save_keys::kPlayerName);
  if (PhoneNumber && save.HasKey(save_keys::kPhoneNumber))
    PhoneNumber->text = "Phone Number: " + save.GetString(save_keys::kPhoneNumber);
}

void Profile::OnUpdate() {
  if (PlayerName && PlayerName->text.empty()) LoadData();
}

}  // namespace khela
