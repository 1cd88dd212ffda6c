/*
 * Looks up the home slots by child name under the scene's home-base root. A missing root or child
 * leaves that colour's slots null, so readers must check them.
 */
#include "board/home_base_manager.h"

#include <algorithm>

#include "platform/engine/game_object.h"

namespace khela {

void HomeBaseManager::OnCreate() {
  GetHomeBasePoints(blueHomeBase, "BlueHomeBasePoints");
  GetHomeBasePoints(redHomeBase, "RedHomeBasePoints");
  GetHomeBasePoints(greenHomeBase, "GreenHomeBasePoints");
  GetHomeBasePoints(yellowHomeBase, "YellowHomeBasePoints");
}

void HomeBaseManager::GetHomeBasePoints(Slots& outHomeBasePoints, std::string_view homeBasePointsName) {
  if (!homebases) return;
  Transform* base = homebases->transform().Find(homeBasePointsName);
  if (!base) return;
  // Bounded both ways: with three children the fourth slot stays null, and a fifth child is
  // ignored.
  const int count = std::min(base->childCount(), static_cast<int>(outHomeBasePoints.size()));
  for (int i = 0; i < count; ++i) outHomeBasePoints[i] = base->GetChild(i);
}

}  // namespace khela
