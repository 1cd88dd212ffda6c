/*
 * Runs a mixer voice and a separate play position side by side. Play starts both, OnUpdate
 * advances the position and forwards changed volume or loop settings, and Silence resets both on
 * stop, disable, restart or a clip's end.
 */
#include "platform/media/audio_source.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/media/audio_mixer.h"

namespace khela {

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Log::Warning("Cannot play a disabled audio source on '" + gameObject().name() + "'");
    return;
  }
  // Runs before the clip check, so Play with a null or empty clip still ends the previous sound.
  Silence();
  if (!clip || clip->samples().empty()) return;
  AudioMixer& mixer = engine().Get<AudioMixer>();
  voice_ = mixer.Start(clip, volume, loop);
  sentVolume_ = volume;
  sentLoop_ = loop;
  playing_ = true;
  time_ = 0;
  lastClock_ = engine().unscaledTime();
  ++playCount_;
}

void AudioSource::Stop() { Silence(); }

void AudioSource::Silence() {
  if (voice_) engine().Get<AudioMixer>().Stop(voice_);
  voice_ = 0;
  playing_ = false;
  time_ = 0;
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Silence(); }

void AudioSource::OnUpdate() {
  if (!playing_) return;
  double now = engine().unscaledTime();
  time_ += now - lastClock_;
  lastClock_ = now;
  AudioMixer& mixer = engine().Get<AudioMixer>();
  if (volume != sentVolume_) mixer.SetVolume(voice_, sentVolume_ = volume);
  if (loop != sentLoop_) mixer.SetLoop(voice_, sentLoop_ = loop);
  double length = clip ? clip->length() : 0;
  if (time_ + kTimeEpsilon < length) return;
  if (loop && length > 0) {
    // Keeps the overshoot: a 2 s loop reaching 2.25 s continues from 0.25 s.
    time_ = std::fmod(time_, length);
    return;
  }
  Silence();
}

}  // namespace khela
