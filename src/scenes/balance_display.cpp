#include "scenes/balance_display.h"

#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/ui_kit.h"
#include "wallet/private_data.h"

namespace khela {

using namespace ui_kit;

// The balance display that lives through every later scene. A copy built with a
// reloaded menu removes itself (PrivateData).
void BuildBalanceDisplay(Engine& engine) {
  GameObject& root = engine.CreateObject("PrivateData");
  Canvas& canvas = root.AddComponent<Canvas>();
  canvas.sortingOrder = 10;
  RectTransform::Of(root);
  CanvasGroup& group = root.AddComponent<CanvasGroup>();
  group.blocksRaycasts = false;
  group.alpha = 0;
  GameObject& pill = Panel(engine, root, "CoinPanel", kAccent, {1, 1}, {-210, -80}, {380, 100});
  Label(engine, pill, "CoinLabel", "Coins", 32, {-110, -50}, {140, 60}, Color::White());
  Text& coin = Label(engine, pill, "CoinText", "0", 52, {60, -50}, {220, 90}, Color::White());
  coin.bold = true;
  PrivateData& data = root.AddComponent<PrivateData>();
  data.canvas = &group;
  data.CoinText = &coin;
}

}  // namespace khela
