#pragma once
// Badges on the menu's bottom bar: a red dot on the reward wheel's button while the
// server says a free spin is ready, and on the free-coins button while an ad is loaded
// (its button takes presses).
#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace khela {

class Button;
class Engine;
class GameObject;

class MenuBadges : public Component {
 public:
  Ref<GameObject> wheelBadge;
  Ref<GameObject> adBadge;
  Ref<Button> adButton;
  Ref<GameObject> wheelScreen;  // asked again each time it closes (a spin may have used the last)

  // What the server last said: spins left today (-1 before it answered).
  int spinsLeft() const { return spinsLeft_; }

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  Routine AskWheel();
  int spinsLeft_ = -1;
  bool wheelWasOpen_ = false;
};

// A small red dot hanging on a button's top-right corner, hidden until a MenuBadges shows it.
GameObject& BadgeOn(Engine& engine, GameObject& button, const char* name);

}  // namespace khela
