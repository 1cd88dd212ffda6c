/*
 * Forwards clips to the engine's SoundManager; without one, the effect is dropped silently and the
 * caller carries on.
 */
#include "board/sound_player.h"

#include "shell/sound_manager.h"

namespace khela {

void PlaySfx(Engine& engine, const std::shared_ptr<const AudioClip>& clip) {
  if (SoundManager* sm = SoundManager::instance(engine)) sm->PlaySFX(clip);
}

void PlayAccentSfx(Engine& engine, const std::shared_ptr<const AudioClip>& clip) {
  if (SoundManager* sm = SoundManager::instance(engine)) sm->PlayAccent(clip);
}

}  // namespace khela
