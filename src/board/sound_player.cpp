/*
 * Forwards clips to the shared SoundManager instance. Without one, the call does nothing and the
 * game goes on silently.
 */
#include "board/sound_player.h"

#include "shell/sound_manager.h"

namespace khela {

void PlaySfx(Engine&, const std::shared_ptr<const AudioClip>& clip) {
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlaySFX(clip);
}

void PlayAccentSfx(Engine&, const std::shared_ptr<const AudioClip>& clip) {
  if (SoundManager* sm = SoundManager::instance.get()) sm->PlayAccent(clip);
}

}  // namespace khela
