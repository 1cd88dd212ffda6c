/*
 * Sets up the menu's picture and balance from the player id in the save store. The picture comes
 * from the local file, or else goes through GetLink and DownloadProfilePic, which write that file.
 * Balance changes from the listener and the single read in GiveCoin both end in CoinDataChanged,
 * the one place here that sets the displayed coins.
 */
#include "accounts/main_menu_manager.h"

#include "accounts/player_records.h"
#include "accounts/sign_out.h"
#include "accounts/upload_profile_pic.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/media/png.h"
#include "platform/services/cloud_file_store.h"
#include "platform/services/game_services.h"
#include "platform/services/wire/players.h"
#include "platform/storage/save_store.h"
#include "platform/ui/raw_image.h"
#include "wallet/coin_value.h"
#include "wallet/private_data.h"

namespace khela {

void MainMenuManager::OnCreate() {
  GameServices& services = engine().Get<GameServices>();
  storage = services.files;
  if (services.database) DBreference = services.database->RootReference();
}

void MainMenuManager::OnStart() {
  SaveStore& save = engine().Get<SaveStore>();
  std::string id = save.GetString(save_keys::kPlayerId);
  // The local file wins and spares a request. If it cannot be loaded, the image keeps the texture
  // it has.
  if (save.FileExists(kLocalPicturePath)) {
    Result<Image> picture = save.LoadImage(kLocalPicturePath);
    if (picture.ok() && rawImage) rawImage->texture = std::make_shared<Image>(std::move(picture).value());
  } else {
    GetLink(id);
  }
  if (DBreference.valid() && !id.empty()) {
    DatabaseReference coin = DBreference.Child(wire::players::kUsers).Child(id).Child(wire::players::kCoinData);
    // The callback captures the engine rather than this component, and CoinDataChanged is static,
    // because the listener goes on after the menu's scene is left.
    ValueListenerId listener = coin.AddValueListener([eng = &engine()](const DataSnapshot& s) { CoinDataChanged(*eng, s); });
    engine().Get<BalanceListeners>().Add(engine().Get<GameServices>().database, listener);
  }
}

void MainMenuManager::PickProfilePic() {
  if (!picturePicker) return;
  OnUploadingPicStart.Raise();
  // The hooks are added once per component; adding them at each press would make one upload raise
  // OnUploadingPicEnd several times.
  if (!pickerHooked_) {
    pickerHooked_ = true;
    picturePicker->openMenuWhenDone = false;
    Ref<MainMenuManager> self(this);
    picturePicker->onUploadStart.Add([self](std::shared_ptr<const Image>) {
      if (self && self->lOADING) self->lOADING->SetActive(true);
    });
    picturePicker->onUploadEnd.Add([self](std::shared_ptr<const Image> picture) {
      if (!self) return;
      if (self->rawImage) self->rawImage->texture = picture;
      if (self->ADDprofilePic) self->ADDprofilePic->SetActive(false);
      if (self->lOADING) self->lOADING->SetActive(false);
      self->OnUploadingPicEnd.Raise();
    });
  }
  picturePicker->PickProfilePic();
}

void MainMenuManager::CoinDataChanged(Engine& engine, const DataSnapshot& snapshot) {
  // An unreadable or missing value leaves the display as it was instead of showing zero.
  auto coin = ParseCoinValue(snapshot.Value());
  if (!coin) return;
  if (PrivateData* data = PrivateData::Instance(engine)) data->SetCoin(*coin);
}

Routine MainMenuManager::GiveCoin(int32_t Coin) {
  // The server drew and booked these coins before this runs (the rewarded ad's view).
  // The display takes the stored balance, so it shows exactly what the server holds
  // and never counts the coins twice when the balance listener was first.
  Log::Info("Coins paid: " + std::to_string(Coin));
  std::string id = engine().Get<SaveStore>().GetString(save_keys::kPlayerId);
  if (!DBreference.valid() || id.empty()) co_return;
  Task<DataSnapshot> read = DBreference.Child(wire::players::kUsers).Child(id).Child(wire::players::kCoinData).GetValue();
  co_await Done(read);
  if (read.IsFaulted()) {
    Log::Warning("Failed to register task with " + read.error().message);
    co_return;
  }
  CoinDataChanged(engine(), read.Result());
}

void MainMenuManager::GetLink(std::string t) {
  Log::Debug("lOADING Link");
  // Without a file store or a player id there is nothing to look up, so the prompt to add a
  // picture appears, as it does when the address lookup fails.
  if (!storage || t.empty()) {
    if (ADDprofilePic) ADDprofilePic->SetActive(true);
    return;
  }
  Task<std::string> url = storage->GetDownloadUrl(t + "/ProfilePic.png");
  Ref<MainMenuManager> self(this);
  url.OnComplete([self](const Task<std::string>& done) {
    // The answer may arrive after the menu is gone, so the component is checked before its members
    // are touched.
    if (!self) return;
    if (done.IsFaulted()) {
      if (self->ADDprofilePic) self->ADDprofilePic->SetActive(true);
      return;
    }
    Log::Debug("Picture address received");
    self->StartRoutine(self->DownloadProfilePic(done.Result()));
  });
}

// Saves the picture for a later visit: OnStart then finds the local file. The image on screen is
// not changed here.
Routine MainMenuManager::DownloadProfilePic(std::string address) {
  Log::Debug("Downloading texture");
  StartDownload start = engine().Get<GameServices>().download;
  if (!start) {
    Log::Warning("No way to fetch the profile picture: this build has no downloads");
    co_return;
  }
  // The file name is left empty because the bytes are taken from body() below.
  std::shared_ptr<Download> fetch = start(address, "");
  while (!fetch->done()) co_await NextFrame();
  if (auto failure = fetch->failure()) {
    Log::Warning("Failed to fetch the picture: " + failure->message);
    co_return;
  }
  // Decoded before saving, so that data which is not a PNG never becomes the local picture that
  // OnStart prefers.
  Result<Image> picture = DecodePng(fetch->body());
  if (!picture.ok()) {
    Log::Warning("The fetched picture is not a PNG image");
    co_return;
  }
  Log::Debug("Texture Downlaoded");
  engine().Get<SaveStore>().SaveImage(kLocalPicturePath, picture.value());
}

}  // namespace khela
