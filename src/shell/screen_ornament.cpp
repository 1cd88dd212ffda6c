/*
 * Adds up frame time until the current delay has passed, then draws the next delay, which also
 * picks the trigger fired now.
 */
#include "shell/screen_ornament.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/media/animator.h"

namespace khela {

void ScreenOrnament::OnStart() {
  if (!animator) animator = gameObject().GetComponent<Animator>();
  if (minSeconds < 6) minSeconds = 6;
  if (maxSeconds < 12) maxSeconds = 12;
  // The first wait is the full maximum, not a random one.
  delayTime = maxSeconds;
}

void ScreenOrnament::OnUpdate() {
  timer += static_cast<float>(engine().time().deltaTime);
  if (timer < delayTime) return;
  delayTime = engine().random().Range(minSeconds, maxSeconds);
  // 7.9 is cut to 7 and fires "Jump"; 8.2 becomes 8 and fires "Rotate".
  if (animator) animator->SetTrigger(static_cast<int>(delayTime) % 2 == 1 ? "Jump" : "Rotate");
  timer = 0;
}

}  // namespace khela
