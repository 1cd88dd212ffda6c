#pragma once
// GameServices: the hosted services the game's components reach, one set per engine
// (engine.Get<GameServices>()). The app fills it with its ServiceConnection; tests fill
// it with a connection to an in-process server. Empty members mean "no such service":
// components then behave as after a failed start-up check.
#include <memory>

#include "platform/services/download.h"

namespace khela {

class AdService;
class Auth;
class CloudDatabase;
class CloudFileStore;
class Engine;
class ServiceChannel;

struct GameServices {
  explicit GameServices(Engine&) {}
  Auth* auth = nullptr;
  CloudDatabase* database = nullptr;
  CloudFileStore* files = nullptr;
  ServiceChannel* channel = nullptr;  // the server's own ops (wallet operations)
  AdService* ads = nullptr;           // house ads, the rewarded payout
  std::shared_ptr<AdService> ownedAds;  // the app's own, when it made one
  StartDownload download;  // HTTP GETs (pictures, the update)
  // The update manifest's address at the connected server; used when the stored
  // setting names none.
  std::string updateAddress;
};

}  // namespace khela
