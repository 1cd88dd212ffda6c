#include "shell/sound_manager.h"

#include "platform/engine/engine.h"
#include "platform/media/audio_source.h"

namespace khela {

void SoundManager::OnStart() {
  if (!effectsSource) effectsSource = gameObject().GetComponent<AudioSource>();
  if (!effectsSource) effectsSource = &gameObject().AddComponent<AudioSource>();
  instance = this;
}

void SoundManager::PlaySFX(AudioClipPtr clip) {
  if (!effectsSource || !clip) return;
  effectsSource->clip = std::move(clip);
  effectsSource->Play();
}

void SoundManager::OnUpdate() {
  if (engine().input().PointerPressed()) PlaySFX(Click);
}

}  // namespace khela
