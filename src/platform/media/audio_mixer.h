#pragma once
// AudioMixer: the engine's sound output (engine.Get<AudioMixer>()). Audio sources start
// and stop voices on the main thread; the desktop backend's audio thread pulls the sum of
// all voices with Mix. Everything is behind one lock, so any thread may call any method.
// Headless runs never call Mix: voices are then only bookkeeping, and the sources' own
// clock (engine time) says when a sound has ended.
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/media/audio_clip.h"

namespace khela {

class Engine;

class AudioMixer {
 public:
  explicit AudioMixer(Engine&) {}
  AudioMixer() = default;

  // Returns the voice's id (never 0). A null or empty clip starts nothing and returns 0.
  int Start(AudioClipPtr clip, float volume = 1, bool loop = false);
  void Stop(int voice);
  void StopAll();
  void SetVolume(int voice, float volume);
  void SetLoop(int voice, bool loop);
  // True while the voice has samples left to give (or loops).
  bool IsActive(int voice) const;
  int ActiveVoices() const;

  // Scales everything mixed; muting outputs silence but keeps voices advancing.
  void SetMasterVolume(float volume);
  float masterVolume() const;
  void SetMuted(bool muted);
  bool muted() const;

  // Writes `frames` frames of `channels` interleaved samples (each channel the same mono
  // mix) at kAudioSampleRate, clamped to -1..1, and advances every voice. Finished voices
  // are dropped.
  void Mix(float* out, int frames, int channels = 1);
  int64_t framesMixed() const;

 private:
  struct Voice {
    int id;
    AudioClipPtr clip;
    float volume;
    bool loop;
    size_t position = 0;
  };
  Voice* FindLocked(int voice);

  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  int nextId_ = 1;
  float master_ = 1;
  bool muted_ = false;
  int64_t framesMixed_ = 0;
};

}  // namespace khela
