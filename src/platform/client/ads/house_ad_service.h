#pragma once
// HouseAdService: the AdService over khela-server's ad ops ("ad.*", docs/protocol.md).
// Loads fetch a house ad for a unit from the server; shows draw it full screen
// (HouseAdPlayer) on an object kept across scenes. A rewarded show first asks the server
// to record the view and, once the ad has played to its end, asks it to complete the
// view: the server draws and books the reward, which LastReward reports. Every callback
// runs on the main thread, from the engine's queue, never inside the call that asked.
#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/error.h"
#include "platform/engine/object.h"
#include "platform/services/ad_service.h"

namespace khela {

class Engine;
class GameObject;
class HouseAdPlayer;
class ServiceChannel;
class Text;
class ImageWidget;

class HouseAdService : public AdService {
 public:
  HouseAdService(Engine& engine, ServiceChannel& channel);
  ~HouseAdService() override;

  void Initialize(const std::string& gameId, bool testMode, bool perPlacementLoad, AdInitCallbacks callbacks) override;
  bool IsInitialized() const override { return initialized_; }
  bool IsReady(const std::string& unit) const override;
  void Load(const std::string& unit, AdLoadCallbacks callbacks = {}) override;
  void Show(const std::string& unit, AdShowCallbacks callbacks = {}) override;
  std::int32_t LastReward(const std::string& unit) const override;

  void SetBannerPosition(BannerPosition position) override;
  void LoadBanner(const std::string& unit, BannerLoadCallbacks callbacks = {}) override;
  void ShowBanner(const std::string& unit, BannerShowCallbacks callbacks = {}) override;
  void HideBanner(bool destroy = false) override;

  // For tests and the window: the player, the banner object and where it sits.
  HouseAdPlayer* player() const;
  GameObject* banner() const;
  BannerPosition bannerPosition() const { return position_; }

 private:
  void Later(std::function<void()> fn);
  // Asks the server for an ad of `unit`; `done` runs on a later frame with the ad, or
  // without one (`ok` false) and the call's error.
  using Fetched = std::function<void(bool ok, const nlohmann::json& ad, const Error& error)>;
  void Fetch(const std::string& unit, Fetched done);
  HouseAdPlayer& EnsurePlayer();
  void Play(const std::string& unit, const nlohmann::json& ad, const std::string& view, AdShowCallbacks callbacks);
  void PlaceBanner();

  Engine& engine_;
  ServiceChannel& channel_;
  // Lets queued work notice that the service is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool initialized_ = false;
  bool testMode_ = false;
  bool showing_ = false;
  std::map<std::string, nlohmann::json, std::less<>> ready_;
  std::map<std::string, std::int32_t, std::less<>> rewards_;
  Ref<GameObject> host_;
  Ref<GameObject> banner_;
  nlohmann::json bannerAd_;
  BannerPosition position_ = BannerPosition::BottomCenter;
};

}  // namespace khela
