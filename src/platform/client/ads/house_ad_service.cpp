#include "platform/client/ads/house_ad_service.h"

#include <utility>

#include "platform/client/ads/house_ad_player.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/log/log.h"
#include "platform/services/service_channel.h"
#include "platform/services/service_error.h"
#include "platform/services/wire/ads.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/theme.h"

namespace khela {
namespace {

// Groups the codes for a broken or absent link, so callers can tell them from a refusal: Load
// reports a timeout for them and Show reports no connection.
bool LinkFailure(const Error& e) {
  return e.code == static_cast<int>(ServiceError::Unreachable) || e.code == static_cast<int>(ServiceError::LinkLost) ||
         e.code == static_cast<int>(ServiceError::NotReady);
}

// The reason a failed call gives the player: a link failure says the server is out of reach.
std::string Reason(const Error& e) {
  if (LinkFailure(e)) return "The ad server cannot be reached (" + e.message + ")";
  return e.message;
}

// Takes exactly # and six hex digits: "#1f6f5c" gives 31, 111, 92. Another length or a bad digit
// gives the fallback.
Color ParseColor(const std::string& text, Color fallback) {
  if (text.size() != 7 || text[0] != '#') return fallback;
  unsigned value = 0;
  for (std::size_t i = 1; i < 7; ++i) {
    char c = text[i];
    unsigned d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 16;
    if (d == 16) return fallback;
    value = value * 16 + d;
  }
  return Color::RGB8((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

bool IsRewarded(const nlohmann::json& ad) { return ad.value(wire::ads::kKind, "") == wire::ads::kRewarded; }

}  // namespace

HouseAdService::HouseAdService(Engine& engine, ServiceChannel& channel) : engine_(engine), channel_(channel) {}

HouseAdService::~HouseAdService() { *alive_ = false; }

// Posts fn to the dispatcher and drops it if the service is gone by the time it runs, so fn may
// use this without a check of its own.
void HouseAdService::Later(std::function<void()> fn) {
  std::weak_ptr<bool> alive = alive_;
  engine_.dispatcher().Post([alive, fn = std::move(fn)] {
    auto a = alive.lock();
    // Both tests are needed: a channel callback may still hold a share of the flag when the
    // service is gone, in which case lock succeeds but the value is false.
    if (a && *a) fn();
  });
}

void HouseAdService::Initialize(const std::string& gameId, bool testMode, bool perPlacementLoad,
                                AdInitCallbacks callbacks) {
  (void)perPlacementLoad;  // house ads are always loaded one unit at a time, on request
  testMode_ = testMode;
  Task<nlohmann::json> call = channel_.Call(wire::ads::kInitOp, {{wire::ads::kGameId, gameId}, {wire::ads::kTestMode, testMode}});
  call.OnComplete([this, alive = alive_, callbacks](const Task<nlohmann::json>& t) {
    if (!*alive) return;
    Later([this, callbacks, ok = t.IsCompletedSuccessfully(), error = t.error()] {
      if (ok) {
        initialized_ = true;
        if (callbacks.complete) callbacks.complete();
      } else if (callbacks.failed) {
        callbacks.failed(error.code == 400 ? AdInitError::InvalidArgument : AdInitError::InternalError, Reason(error));
      }
    });
  });
}

bool HouseAdService::IsReady(const std::string& unit) const { return ready_.count(unit) > 0; }

std::int32_t HouseAdService::LastReward(const std::string& unit) const {
  auto it = rewards_.find(unit);
  return it == rewards_.end() ? 0 : it->second;
}

void HouseAdService::Load(const std::string& unit, AdLoadCallbacks callbacks) {
  if (!initialized_) {
    // Even this early refusal goes through Later, so the caller sees one order of events: Load
    // returns first, then the callback runs.
    Later([unit, callbacks] {
      if (callbacks.failed) callbacks.failed(unit, AdLoadError::InitializeFailed, "The ad service is not initialised");
    });
    return;
  }
  Fetch(unit, [this, unit, callbacks](bool ok, const nlohmann::json& ad, const Error& error) {
    if (ok) {
      // Stored first, so loaded can call Show at once. A second load of the same unit replaces the
      // ad.
      ready_[unit] = ad;
      if (callbacks.loaded) callbacks.loaded(unit);
      return;
    }
    AdLoadError why = error.code == 404 ? AdLoadError::InvalidArgument
                      : LinkFailure(error) ? AdLoadError::Timeout
                                           : AdLoadError::Internal;
    if (callbacks.failed) callbacks.failed(unit, why, Reason(error));
  });
}

void HouseAdService::Fetch(const std::string& unit, Fetched done) {
  Task<nlohmann::json> call = channel_.Call(wire::ads::kLoadOp, {{wire::ads::kUnit, unit}});
  call.OnComplete([this, alive = alive_, done = std::move(done)](const Task<nlohmann::json>& t) {
    if (!*alive) return;
    bool ok = t.IsCompletedSuccessfully();
    nlohmann::json ad = ok ? t.Result() : nlohmann::json();
    Later([done, ok, ad, error = t.error()] { done(ok, ad, error); });
  });
}

void HouseAdService::Show(const std::string& unit, AdShowCallbacks callbacks) {
  auto fail = [this, unit, callbacks](AdShowError e, std::string message) {
    Later([unit, callbacks, e, message] {
      if (callbacks.failed) callbacks.failed(unit, e, message);
    });
  };
  if (!initialized_) return fail(AdShowError::NotInitialized, "The ad service is not initialised");
  if (showing_) return fail(AdShowError::AlreadyShowing, "An ad is already showing");
  auto it = ready_.find(unit);
  if (it == ready_.end()) return fail(AdShowError::NotReady, "No ad is loaded for " + unit);
  nlohmann::json ad = it->second;
  ready_.erase(it);
  showing_ = true;
  if (!IsRewarded(ad)) {
    Later([this, unit, ad, callbacks] { Play(unit, ad, "", callbacks); });
    return;
  }
  // A rewarded view begins on the server, which notes when it may end.
  Task<nlohmann::json> start = channel_.Call(wire::ads::kStartOp, {{wire::ads::kUnit, unit}});
  start.OnComplete([this, alive = alive_, unit, ad, callbacks](const Task<nlohmann::json>& t) {
    if (!*alive) return;
    bool ok = t.IsCompletedSuccessfully();
    std::string view = ok ? t.Result().value(wire::ads::kView, "") : "";
    // The server's length is the one its completion check uses.
    std::int64_t length = ok ? t.Result().value(wire::ads::kLengthMs, ad.value(wire::ads::kLengthMs, std::int64_t{0})) : 0;
    Later([this, unit, ad, callbacks, ok, view, length, error = t.error()] {
      if (!ok) {
        showing_ = false;
        if (callbacks.failed)
          callbacks.failed(unit, LinkFailure(error) ? AdShowError::NoConnection : AdShowError::Internal, Reason(error));
        return;
      }
      nlohmann::json timed = ad;
      timed[wire::ads::kLengthMs] = length;
      Play(unit, timed, view, callbacks);
    });
  });
}

HouseAdPlayer& HouseAdService::EnsurePlayer() {
  // One player on one host object serves successive ads. The host is kept across scenes, so a
  // scene change does not take the running ad with it.
  if (!host_) {
    GameObject& host = engine_.CreateObject("HouseAds");
    host.KeepAcrossScenes();
    host.AddComponent<HouseAdPlayer>();
    host_ = Ref<GameObject>(host);
  }
  return *host_->GetComponent<HouseAdPlayer>();
}

HouseAdPlayer* HouseAdService::player() const { return host_ ? host_->GetComponent<HouseAdPlayer>() : nullptr; }
GameObject* HouseAdService::banner() const { return banner_.get(); }

void HouseAdService::Play(const std::string& unit, const nlohmann::json& ad, const std::string& view,
                          AdShowCallbacks callbacks) {
  HouseAd house;
  house.unit = unit;
  house.rewarded = IsRewarded(ad);
  house.title = ad[wire::ads::kCreative].value(wire::ads::kTitle, "");
  house.text = ad[wire::ads::kCreative].value(wire::ads::kText, "");
  house.color = ParseColor(ad[wire::ads::kCreative].value(wire::ads::kColor, ""), house.color);
  house.length = static_cast<double>(ad.value(wire::ads::kLengthMs, std::int64_t{0})) / 1000.0;
  house.skipAfter = static_cast<double>(ad.value(wire::ads::kSkipAfterMs, std::int64_t{0})) / 1000.0;
  house.testMode = testMode_;
  if (callbacks.started) callbacks.started(unit);
  EnsurePlayer().Play(house, [this, alive = alive_, unit, view, callbacks](AdShowCompletion how) {
    if (!*alive) return;
    if (view.empty()) {  // nothing to settle on the server
      showing_ = false;
      Later([unit, callbacks, how] {
        if (callbacks.complete) callbacks.complete(unit, how);
      });
      return;
    }
    bool skipped = how != AdShowCompletion::Completed;
    Task<nlohmann::json> done = channel_.CallOnce(wire::ads::kCompleteOp, {{wire::ads::kView, view}, {wire::ads::kSkipped, skipped}});
    done.OnComplete([this, alive, unit, callbacks, how](const Task<nlohmann::json>& t) {
      if (!*alive) return;
      bool ok = t.IsCompletedSuccessfully();
      std::int64_t paid = ok ? t.Result().value(wire::ads::kPaid, std::int64_t{0}) : 0;
      Later([this, unit, callbacks, how, ok, paid, error = t.error()] {
        showing_ = false;
        AdShowCompletion outcome = how;
        if (how == AdShowCompletion::Completed) {
          if (ok && paid > 0) {
            rewards_[unit] = static_cast<std::int32_t>(paid);
          } else {
            // Watched, but the server did not pay: no outcome to report.
            Log::Warning("Rewarded ad not paid: " + Reason(error));
            outcome = AdShowCompletion::Unknown;
          }
        }
        if (callbacks.complete) callbacks.complete(unit, outcome);
      });
    });
  });
}

void HouseAdService::SetBannerPosition(BannerPosition position) {
  position_ = position;
  // Does nothing before the banner exists; ShowBanner then places it from position_.
  PlaceBanner();
}

void HouseAdService::LoadBanner(const std::string& unit, BannerLoadCallbacks callbacks) {
  if (!initialized_) {
    Later([callbacks] {
      if (callbacks.failed) callbacks.failed("The ad service is not initialised");
    });
    return;
  }
  Fetch(unit, [this, unit, callbacks](bool ok, const nlohmann::json& ad, const Error& error) {
    if (!ok) {
      if (callbacks.failed) callbacks.failed(Reason(error));
      return;
    }
    // Unlike Show, ShowBanner leaves the entry in ready_, so a banner can be hidden and shown
    // again after one load.
    ready_[unit] = ad;
    bannerAd_ = ad;
    if (callbacks.loaded) callbacks.loaded();
  });
}

void HouseAdService::ShowBanner(const std::string& unit, BannerShowCallbacks callbacks) {
  auto it = ready_.find(unit);
  if (it == ready_.end() && !banner_) return;  // nothing loaded: nothing to show
  if (it != ready_.end()) bannerAd_ = it->second;
  if (!banner_) {
    GameObject& strip = engine_.CreateObject("HouseBanner");
    strip.KeepAcrossScenes();
    strip.AddComponent<Canvas>().sortingOrder = 900;
    RectTransform::Of(strip);
    GameObject& box = engine_.CreateObject("HouseBannerStrip", strip);
    RectTransform::Of(box);
    box.AddComponent<ImageWidget>().raycastTarget = false;
    GameObject& accent = engine_.CreateObject("HouseBannerAccent", box);
    RectTransform& accentRect = RectTransform::Of(accent);
    accentRect.anchorMin = {0, 0};
    accentRect.anchorMax = {0, 1};
    accentRect.sizeDelta = {18, -40};
    accentRect.anchoredPosition = {30, 0};
    ImageWidget& accentBar = accent.AddComponent<ImageWidget>();
    accentBar.raycastTarget = false;
    accentBar.cornerRadius = 9;
    GameObject& label = engine_.CreateObject("HouseBannerText", box);
    RectTransform::Of(label).Stretch(60, 20, 0, 0);
    Text& text = label.AddComponent<Text>("", 40);
    text.color = theme::kInkOnDark;
    text.raycastTarget = false;
    banner_ = Ref<GameObject>(strip);
  }
  const nlohmann::json& creative = bannerAd_.contains(wire::ads::kCreative) ? bannerAd_[wire::ads::kCreative] : nlohmann::json::object();
  // The strip is the game's own dark felt on every device and for every creative (its
  // colour would make the bottom of the screen change with each ad); the creative's
  // colour marks only the accent at its left end.
  if (Transform* box = banner_->transform().Find("HouseBannerStrip")) {
    ImageWidget& strip = *box->gameObject().GetComponent<ImageWidget>();
    strip.color = theme::Darker(theme::kBackdropBottom, 0.45f);
    strip.cornerRadius = theme::kRadiusM;
  }
  if (Transform* accent = banner_->transform().Find("HouseBannerStrip/HouseBannerAccent"))
    accent->gameObject().GetComponent<ImageWidget>()->color =
        ParseColor(creative.value(wire::ads::kColor, ""), Color::RGB8(0x1f, 0x6f, 0x5c));
  if (Transform* label = banner_->transform().Find("HouseBannerStrip/HouseBannerText"))
    label->gameObject().GetComponent<Text>()->text = creative.value(wire::ads::kTitle, "") + ": " + creative.value(wire::ads::kText, "");
  banner_->SetActive(true);
  PlaceBanner();
  Later([callbacks] {
    if (callbacks.shown) callbacks.shown();
  });
}

void HouseAdService::HideBanner(bool destroy) {
  if (!banner_) return;
  if (destroy) {
    // The loaded ad is not removed from ready_ here, so ShowBanner can build the banner again from
    // it without another load.
    engine_.Destroy(*banner_);
    banner_ = nullptr;
    return;
  }
  banner_->SetActive(false);
}

void HouseAdService::PlaceBanner() {
  if (!banner_) return;
  Transform* boxT = banner_->transform().Find("HouseBannerStrip");
  if (!boxT) return;
  // A 1000 x 140 strip at the chosen edge or corner of the screen.
  Vec2 anchor{0.5f, 0};
  switch (position_) {
    case BannerPosition::TopLeft: anchor = {0, 1}; break;
    case BannerPosition::TopCenter: anchor = {0.5f, 1}; break;
    case BannerPosition::TopRight: anchor = {1, 1}; break;
    case BannerPosition::BottomLeft: anchor = {0, 0}; break;
    case BannerPosition::BottomCenter: anchor = {0.5f, 0}; break;
    case BannerPosition::BottomRight: anchor = {1, 0}; break;
    case BannerPosition::Center: anchor = {0.5f, 0.5f}; break;
  }
  RectTransform& rt = RectTransform::Of(boxT->gameObject());
  rt.anchorMin = rt.anchorMax = anchor;
  // The pivot matches the anchor, which keeps the strip inside the screen: with {1, 1} its top
  // right corner, not its centre, sits in the screen's top right corner.
  rt.pivot = anchor;
  rt.anchoredPosition = {0, 0};
  rt.sizeDelta = {1000, 140};
}

}  // namespace khela
