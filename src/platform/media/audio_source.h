#pragma once
// AudioSource: plays one clip at a time through the engine's AudioMixer.
//
// Play() starts the clip from the beginning (replacing whatever this source was playing);
// Stop() silences it. The source keeps its own play position on the engine's unscaled
// clock, advancing from the frame after Play: a clip of L seconds stops playing (isPlaying
// false) on the first frame at which L seconds have passed, unless it loops. Disabling
// the source or its object stops it. This is how headless runs know when a sound ended.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/media/audio_clip.h"

namespace khela {

class AudioSource : public Component {
 public:
  AudioSource() = default;
  explicit AudioSource(AudioClipPtr c) : clip(std::move(c)) {}

  AudioClipPtr clip;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;  // play when the source becomes enabled

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  double time() const { return time_; }  // seconds into the clip
  int playCount() const { return playCount_; }  // Play calls that started a sound
  int voice() const { return voice_; }   // the mixer voice, 0 when silent

 protected:
  void OnEnable() override;
  void OnUpdate() override;
  void OnDisable() override;

 private:
  void Silence();

  bool playing_ = false;
  double time_ = 0;
  double lastClock_ = 0;
  int voice_ = 0;
  float sentVolume_ = 1;
  bool sentLoop_ = false;
  int playCount_ = 0;
};

}  // namespace khela
