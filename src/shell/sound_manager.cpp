/*
 * Plays interface sounds through two audio sources, so a new effect replaces the last one but
 * leaves an accent playing. OnStart settles both sources and then publishes the component in the
 * engine's slot, where SetMuted looks it up. The mute choice is read from Settings at each play
 * request, so no second copy can go stale.
 */
#include "shell/sound_manager.h"

#include "platform/engine/engine.h"
#include "platform/engine/instance_slot.h"
#include "platform/media/audio_source.h"
#include "platform/storage/settings.h"

namespace khela {

SoundManager* SoundManager::instance(Engine& engine) {
  return engine.Get<InstanceSlot<SoundManager>>().instance.get();
}

void SoundManager::OnStart() {
  if (!effectsSource) effectsSource = gameObject().GetComponent<AudioSource>();
  if (!effectsSource) effectsSource = &gameObject().AddComponent<AudioSource>();
  // Not looked up on the object as the effects source is: GetComponent could return that same
  // source, and a click would then cut an accent off.
  if (!accentSource) accentSource = &gameObject().AddComponent<AudioSource>();
  engine().Get<InstanceSlot<SoundManager>>().instance = this;
}

bool SoundManager::Muted(Engine& engine) { return engine.Get<Settings>().GetBool(kMutedSetting); }

void SoundManager::SetMuted(Engine& engine, bool muted) {
  engine.Get<Settings>().SetBool(kMutedSetting, muted);
  if (!muted) return;
  // Silence what is playing now, not only what comes next.
  if (SoundManager* sm = instance(engine))
    for (AudioSource* source : {sm->effectsSource, sm->accentSource})
      if (source) source->Stop();
}

void SoundManager::PlaySFX(AudioClipPtr clip) {
  if (!effectsSource || !clip || Muted(engine())) return;
  effectsSource->clip = std::move(clip);
  effectsSource->Play();
}

void SoundManager::PlayAccent(AudioClipPtr clip) {
  if (!accentSource || !clip || Muted(engine())) return;
  accentSource->clip = std::move(clip);
  accentSource->Play();
}

void SoundManager::OnUpdate() {
  if (engine().input().PointerPressed()) PlaySFX(Click);
}

}  // namespace khela
