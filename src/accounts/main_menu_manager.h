#pragma once
// MainMenuManager: the account side of the main menu: the profile picture (the local
// picture file, else the file store's copy, fetched for the next visit), the balance
// listener that keeps PrivateData's Coin in step with users/{id}/CoinData for the rest
// of the run (until sign-out), and coin gifts.
#include <cstdint>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/services/cloud_database.h"

namespace khela {

class CloudFileStore;
class Engine;
class GameObject;
class RawImage;
class UploadProfilePic;

class MainMenuManager : public Component {
 public:
  Event<> OnUploadingPicStart;
  Event<> OnUploadingPicEnd;
  GameObject* lOADING = nullptr;
  GameObject* ADDprofilePic = nullptr;
  RawImage* rawImage = nullptr;
  DatabaseReference DBreference;
  CloudFileStore* storage = nullptr;
  // The picture pipeline (picker, crop, upload) the menu's picture button starts.
  UploadProfilePic* picturePicker = nullptr;

  // Changes the picture: lOADING shows while it uploads, then the new picture shows.
  void PickProfilePic();

  // Shows a payment the server has already booked (`Coin` coins, drawn by the server):
  // reads the stored balance once and puts it on the display. It writes nothing: only
  // the server's wallet operations change a balance.
  Routine GiveCoin(int32_t Coin);
  void GetLink(std::string t);
  Routine DownloadProfilePic(std::string address);
  // The balance listener: sets the engine's PrivateData Coin to the stored value.
  static void CoinDataChanged(Engine& engine, const DataSnapshot& snapshot);

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  bool pickerHooked_ = false;
};

}  // namespace khela
