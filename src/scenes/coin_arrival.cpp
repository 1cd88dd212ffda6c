/*
 * Times the balance label to a reward. A caller may Hold the label first; Land then either sends
 * coins to the pill and starts Arrive, which waits for the first landing, or releases the label at
 * once. Both paths meet in popStartedAt_: setting it starts the gain text's animation, which
 * OnLateUpdate works out afresh each frame from the engine's clock.
 */
#include "scenes/coin_arrival.h"

#include <algorithm>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/icon.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/ui_kit.h"
#include "shell/game_sounds.h"
#include "shell/sound_manager.h"
#include "wallet/coins_manager.h"
#include "wallet/private_data.h"

namespace khela {

using namespace ui_kit;

namespace {

// A flying coin is moved by its transform (the coin pool's tweens); this paints it
// there: its object's place is canvas units from the layer's lower-left corner.
class PaintAtTransform : public Component {
 protected:
  void OnLateUpdate() override { RectTransform::Of(gameObject()).anchoredPosition = transform().localPosition(); }
};

}  // namespace

CoinsManager& CoinFlightLayer(Engine& e, GameObject& parent, const char* name, int maxCoins) {
  GameObject& layer = Group(e, parent, name);
  layer.SetActive(false);  // the pool fills once its template is set
  CoinsManager& coins = layer.AddComponent<CoinsManager>();
  coins.maxCoins = maxCoins;
  coins.minAnimDuration = 0.5f;
  coins.maxAnimDuration = 1.0f;
  coins.spread = 60;  // canvas units
  coins.animatedCoinTemplate = [](Engine& engine) -> GameObject& {
    GameObject& coin = engine.CreateObject("FlyingCoin");
    RectTransform& r = RectTransform::Of(coin);
    // Anchored at the lower-left corner, so the position PaintAtTransform copies needs no
    // conversion.
    r.anchorMin = r.anchorMax = {0, 0};
    r.sizeDelta = {56, 56};
    IconAt(engine, coin, "FlyingCoinIcon", Icon::Coin, {0, 0}, 56, theme::kGold, {0.5f, 0.5f});
    coin.AddComponent<PaintAtTransform>();
    return coin;
  };
  layer.SetActive(true);
  return coins;
}

void PlayRewardSound(Engine& engine, int which) {
  SoundManager* sound = SoundManager::instance(engine);
  if (!sound) {
    // A scene without one (the menu): the wheel brings its own, with the same mute.
    SoundManager& made = engine.CreateObject("RewardSounds").AddComponent<SoundManager>();
    made.Click = GameSounds::Get().click;
    sound = &made;
    return;  // it plays from its first frame on
  }
  const GameSounds& s = GameSounds::Get();
  if (which == kWheelTick) sound->PlaySFX(s.tick);
  if (which == kCoinsLanded) sound->PlayAccent(s.coinsLanded);
  if (which == kMatchWon) sound->PlayAccent(s.win);
}

CoinArrival* CoinArrival::Of(Engine& engine) {
  PrivateData* data = PrivateData::Instance(engine);
  return data ? data->gameObject().GetComponentInChildren<CoinArrival>() : nullptr;
}

void CoinArrival::Hold(Engine& engine, double seconds) {
  if (PrivateData* data = PrivateData::Instance(engine)) data->HoldLabel(seconds);
}

Vec2 CoinArrival::PillCentre() const {
  PrivateData* data = PrivateData::Instance(const_cast<Engine&>(engine()));
  if (!data || !data->CoinText) return {};
  // The pill is the text's parent; a text without one stands in for it with its own centre.
  GameObject* pill = data->CoinText->transform().parent() ? &data->CoinText->transform().parent()->gameObject() : nullptr;
  return pill ? RectTransform::Of(*pill).rect().Center() : data->CoinText->rect().Center();
}

void CoinArrival::Land(Vec2 from, int32_t amount) {
  if (amount > 0 && coins) {
    // One coin per unit won up to the cap: 5 sends 5, 200 sends 14. The text still shows the full
    // amount.
    coins->Animate(from, PillCentre(), std::clamp(amount, 1, kMostCoins));
    StartRoutine(Arrive(amount));
    return;
  }
  // Nothing will land on this path, so the label is released here. Zero stops at that, with no
  // text.
  if (PrivateData* data = PrivateData::Instance(engine())) data->ReleaseLabel();
  if (amount < 0 && gain) {
    gain->text = "-" + std::to_string(-amount);
    gain->color = Color::RGB8(0xff, 0xb4, 0xa8);
    popStartedAt_ = engine().time().time;
  }
}

Routine CoinArrival::Arrive(int32_t amount) {
  co_await Seconds(kFirstLanding);
  // Looked up again after the wait, so no pointer is kept across the pause.
  if (PrivateData* data = PrivateData::Instance(engine())) data->ReleaseLabel();
  ++landings_;
  PlayRewardSound(engine(), kCoinsLanded);
  if (gain) {
    gain->text = "+" + std::to_string(amount);
    gain->color = theme::kGoldLight;
    popStartedAt_ = engine().time().time;
  }
}

void CoinArrival::OnLateUpdate() {
  if (!gain) return;
  if (!placed_) {
    // Read once, before the rise below first overwrites y; reading it again later would make each
    // pop start higher than the last.
    gainTop_ = gain->rectTransform().anchoredPosition.y;  // where the scene put it
    placed_ = true;
  }
  // A negative start means no pop has begun; it counts as a finished one, so the text stays
  // hidden.
  const double t = popStartedAt_ < 0 ? kPopSeconds : engine().time().time - popStartedAt_;
  const bool shown = t < kPopSeconds;
  if (gain->gameObject().activeSelf() != shown) gain->gameObject().SetActive(shown);
  if (!shown) return;
  // It pops (a quick swell), rises and fades.
  const float k = static_cast<float>(t / kPopSeconds);
  // Grows to 1.35 at 0.18 s, which is k of about 0.13, then shrinks to 1 by k = 0.27, about 0.38
  // s. The font size thus goes 60, 81, 60.
  const float swell = t < 0.18 ? static_cast<float>(1 + 0.35 * t / 0.18) : std::max(1.0f, 1.35f - (k - 0.13f) * 2.5f);
  gain->fontSize = 60 * swell;
  RectTransform& r = gain->rectTransform();
  r.anchoredPosition.y = gainTop_ + 36 * k;
  // Opaque until 0.98 s (k = 0.7), then fades to nothing at 1.4 s.
  gain->color.a = k < 0.7f ? 1 : 1 - (k - 0.7f) / 0.3f;
}

}  // namespace khela
