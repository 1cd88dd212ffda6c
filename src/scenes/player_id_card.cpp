/*
 * Keeps the player's id in id_ once the save store has it, and both the label and the clipboard
 * copy use that value; OnUpdate retries each frame only while id_ is empty.
 */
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
}


void PlayerIdCard::Copy() {
  if (id_.empty()) Load();
  if (id_.empty()) return;
  engine().platform().SetClipboard(id_);
  if (!copiedText) return;
  copiedText->gameObject().SetActive(true);
  // A second press drops the hide still pending, so the note lasts 1.5 s from the last press.
  CancelInvokes();
  Invoke(kCopiedSeconds, [this] {
    if (copiedText) copiedText->gameObject().SetActive(false);
  });
}

}  // namespace khela
