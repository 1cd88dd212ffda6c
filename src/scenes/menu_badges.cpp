/*
 * Keeps two menu badges in step with what they announce. The ad badge copies its button's state on
 * every update, while the wheel badge follows a count fetched by a coroutine at the start and
 * again whenever the wheel screen closes.
 */
#include "scenes/menu_badges.h"

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/services/game_services.h"
#include "platform/services/service_channel.h"
#include "platform/ui/button.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rounded_box.h"
#include "scenes/ui_kit.h"

namespace khela {

void MenuBadges::OnStart() { StartRoutine(AskWheel()); }

void MenuBadges::OnUpdate() {
  if (adBadge) adBadge->SetActive(adButton && adButton->interactable);
  bool open = wheelScreen && wheelScreen->activeInHierarchy();
  if (wheelWasOpen_ && !open) StartRoutine(AskWheel());
  // Stored after the comparison above, so one closing starts one request.
  wheelWasOpen_ = open;
  if (wheelBadge) wheelBadge->SetActive(spinsLeft_ > 0);
}

Routine MenuBadges::AskWheel() {
  ServiceChannel* channel = engine().Get<GameServices>().channel;
  if (!channel) co_return;
  Task<nlohmann::json> info = channel->Call("wheel.info", nlohmann::json::object());
  co_await Done(info);
  // No answer: no badge (a dot that might be wrong is worse than none).
  if (info.IsFaulted()) co_return;
  // A missing key yields a JSON null, which the next line turns into 0, as it does any value that
  // is not an integer.
  const nlohmann::json& left = info.Result().contains("spinsLeft") ? info.Result()["spinsLeft"] : nlohmann::json();
  spinsLeft_ = left.is_number_integer() ? left.get<int>() : 0;
}

GameObject& BadgeOn(Engine& engine, GameObject& button, const char* name) {
  GameObject& dot = engine.CreateObject(name, button);
  RectTransform::Of(dot).Place({1, 1}, {-18, -18}, {40, 40});
  RoundedBox& box = dot.AddComponent<RoundedBox>(theme::kDanger, 20);
  box.border = theme::kSurface;
  box.borderWidth = 5;
  dot.SetActive(false);
  return dot;
}

}  // namespace khela
