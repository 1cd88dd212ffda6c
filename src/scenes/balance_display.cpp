#include "scenes/balance_display.h"

#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/counting_text.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rounded_box.h"
#include "platform/ui/text.h"
#include "scenes/coin_arrival.h"
#include "wallet/coins_manager.h"
#include "scenes/ui_kit.h"
#include "wallet/private_data.h"

namespace khela {

using namespace ui_kit;

namespace {
// Where the "+N" of coins won pops up (canvas units from the top centre).
constexpr float kGainX = 1080.0f / 2 - 215 - 195 - 95;
constexpr float kGainY = -90;
}  // namespace

// The balance display that lives through every later scene: a dark pill with a coin
// and the balance, which counts up or down when it changes. A copy built with a
// reloaded menu removes itself (PrivateData).
void BuildBalanceDisplay(Engine& engine) {
  GameObject& root = engine.CreateObject("PrivateData");
  Canvas& canvas = root.AddComponent<Canvas>();
  canvas.sortingOrder = 10;
  RectTransform::Of(root);
  CanvasGroup& group = root.AddComponent<CanvasGroup>();
  group.blocksRaycasts = false;
  group.alpha = 0;
  GameObject& pill = engine.CreateObject("CoinPanel", root);
  RectTransform::Of(pill).Place({1, 1}, {-215, -90}, {390, 116});
  RoundedBox& box = pill.AddComponent<RoundedBox>(theme::Darker(theme::kBackdropBottom, 0.35f), 58);
  box.shadow = theme::kShadowBlur * 0.6f;
  box.border = theme::kGoldDark;
  box.borderWidth = theme::kBorder;
  IconAt(engine, pill, "CoinIcon", Icon::Coin, {60, 0}, 92, theme::kGold, {0, 0.5f});
  Text& label = Label(engine, pill, "CoinLabel", "Coins", theme::kTypeCaption - 6, {50, -28}, {220, 36},
                      theme::kGoldLight);
  label.alignment = TextAnchor::MiddleLeft;
  GameObject& coinObject = engine.CreateObject("CoinText", pill);
  RectTransform::Of(coinObject).Place({0.5f, 1}, {50, -74}, {220, 60});
  CountingText& coin = coinObject.AddComponent<CountingText>("0", 52);
  coin.color = theme::kInkOnDark;
  coin.bold = true;
  coin.wrap = false;
  coin.alignment = TextAnchor::MiddleLeft;
  coin.raycastTarget = false;
  // Won coins fly in to it over every scene's canvas, and their "+N" pops up below it.
  GameObject& arrivalObject = Group(engine, root, "CoinArrival");
  CoinArrival& arrival = arrivalObject.AddComponent<CoinArrival>();
  arrival.coins = &CoinFlightLayer(engine, arrivalObject, "CoinArrivalFlights", CoinArrival::kMostCoins);
  // Just left of the pill, on its line: clear of what screens put under it (the wheels' tabs).
  Text& gain = Label(engine, arrivalObject, "CoinGain", "", 60, {kGainX, kGainY}, {170, 90}, theme::kGoldLight);
  gain.alignment = TextAnchor::MiddleRight;
  gain.wrap = false;
  gain.bold = true;
  gain.raycastTarget = false;
  gain.gameObject().SetActive(false);
  arrival.gain = &gain;
  PrivateData& data = root.AddComponent<PrivateData>();
  data.canvas = &group;
  data.CoinText = &coin;
}

}  // namespace khela
