#pragma once
// SoundManager: the scene's shared sound player, reachable as SoundManager::instance (the
// last one that started). PlaySFX puts a clip on its effects source and plays it,
// replacing whatever that source was playing; every press of the primary pointer plays
// the Click clip.
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/media/audio_clip.h"

namespace khela {

class AudioSource;

class SoundManager : public Component {
 public:
  static inline Ref<SoundManager> instance;

  AudioSource* effectsSource = nullptr;  // scene data; made on start when missing
  AudioClipPtr Click;

  void PlaySFX(AudioClipPtr clip);

 protected:
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace khela
