#include "accounts/sign_out.h"

#include "accounts/player_records.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/services/auth.h"
#include "platform/services/game_services.h"
#include "platform/storage/save_store.h"
#include "platform/storage/settings.h"
#include "platform/ui/canvas_group.h"
#include "wallet/private_data.h"

namespace khela {

void BalanceListeners::RemoveAll() {
  for (const Entry& e : entries)
    if (e.db) e.db->Unlisten(e.id);
  entries.clear();
}

void SignOutPlayer(Engine& engine) {
  engine.Get<Settings>().ClearForSignOut();
  SaveStore& save = engine.Get<SaveStore>();
  save.DeleteAll();
  if (GameObject* shell = engine.Find("CanvasAll")) engine.Destroy(*shell);
  engine.Get<BalanceListeners>().RemoveAll();
  // The kept balance display forgets the player and stays out of the sign-in screen
  // until the next menu shows it again.
  if (PrivateData* display = PrivateData::Instance(engine)) {
    display->SetCoin(0);
    if (display->canvas) display->canvas->alpha = 0;
  }
  if (save.FileExists(kLocalPicturePath)) save.DeleteFile(kLocalPicturePath);
  if (Auth* auth = engine.Get<GameServices>().auth) auth->SignOut();
  Log::Info("Signed out");
  engine.LoadScene(0);
}

}  // namespace khela
