#pragma once
// AdService: the advertising service as the game speaks to it. Initialise once with
// the game identifier, then load and show units by name; each load and show reports
// through its callbacks, always on the main thread and never inside the call that
// started it. A banner is loaded, shown, hidden and placed on its own. The app's
// implementation plays house ads from khela-server (platform/client/ads); a phone
// build may put a real ad network behind the same interface.
#include <cstdint>
#include <functional>
#include <string>

namespace khela {

enum class AdInitError { Unknown, InternalError, InvalidArgument, AdBlockerDetected };
enum class AdLoadError { Unknown, InitializeFailed, Internal, InvalidArgument, NoFill, Timeout };
enum class AdShowError { NotInitialized, NotReady, VideoPlayerError, InvalidArgument, NoConnection, AlreadyShowing,
                         Internal, Unknown };
// How a shown ad ended: watched to its end, skipped, or with no outcome reported.
enum class AdShowCompletion { Completed, Skipped, Unknown };
enum class BannerPosition { TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight, Center };

const char* ToString(AdInitError e);
const char* ToString(AdLoadError e);
const char* ToString(AdShowError e);
const char* ToString(AdShowCompletion c);

struct AdInitCallbacks {
  std::function<void()> complete;
  std::function<void(AdInitError, const std::string& message)> failed;
};

struct AdLoadCallbacks {
  std::function<void(const std::string& unit)> loaded;
  std::function<void(const std::string& unit, AdLoadError, const std::string& message)> failed;
};

struct AdShowCallbacks {
  std::function<void(const std::string& unit, AdShowError, const std::string& message)> failed;
  std::function<void(const std::string& unit)> started;
  std::function<void(const std::string& unit)> clicked;
  std::function<void(const std::string& unit, AdShowCompletion)> complete;
};

struct BannerLoadCallbacks {
  std::function<void()> loaded;
  std::function<void(const std::string& message)> failed;
};

struct BannerShowCallbacks {
  std::function<void()> clicked;
  std::function<void()> shown;
  std::function<void()> hidden;
};

class AdService {
 public:
  virtual ~AdService() = default;

  virtual void Initialize(const std::string& gameId, bool testMode, bool perPlacementLoad,
                          AdInitCallbacks callbacks) = 0;
  virtual bool IsInitialized() const = 0;
  // True when `unit` has an ad loaded and not yet shown.
  virtual bool IsReady(const std::string& unit) const = 0;
  virtual void Load(const std::string& unit, AdLoadCallbacks callbacks = {}) = 0;
  virtual void Show(const std::string& unit, AdShowCallbacks callbacks = {}) = 0;
  // The coins the service paid for the last rewarded show of `unit` that completed
  // (0 before any). The payment itself is the service's; this only reports it.
  virtual std::int32_t LastReward(const std::string& unit) const = 0;

  virtual void SetBannerPosition(BannerPosition position) = 0;
  virtual void LoadBanner(const std::string& unit, BannerLoadCallbacks callbacks = {}) = 0;
  virtual void ShowBanner(const std::string& unit, BannerShowCallbacks callbacks = {}) = 0;
  // Hides the banner; it stays loaded unless `destroy`.
  virtual void HideBanner(bool destroy = false) = 0;
};

}  // namespace khela
