/*
 * Adds the playing voices into an interleaved float buffer. Every method here except FindLocked
 * takes mutex_, so control calls may come from a different thread than Mix. Voices are addressed
 * by id, and Mix drops those that have finished, after which calls with their id change nothing.
 */
#include "platform/media/audio_mixer.h"

#include <algorithm>

namespace khela {

int AudioMixer::Start(AudioClipPtr clip, float volume, bool loop) {
  // Empty clips must stay out: Mix rewinds a looping voice and reads its first sample at once.
  if (!clip || clip->samples().empty()) return 0;
  std::lock_guard lock(mutex_);
  int id = nextId_++;
  if (nextId_ <= 0) nextId_ = 1;
  voices_.push_back({id, std::move(clip), volume, loop});
  return id;
}

// The caller must hold mutex_ for as long as it uses the pointer, since other calls may erase or
// move voices.
AudioMixer::Voice* AudioMixer::FindLocked(int voice) {
  for (Voice& v : voices_)
    if (v.id == voice) return &v;
  return nullptr;
}

void AudioMixer::Stop(int voice) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void AudioMixer::StopAll() {
  std::lock_guard lock(mutex_);
  voices_.clear();
}

void AudioMixer::SetVolume(int voice, float volume) {
  std::lock_guard lock(mutex_);
  if (Voice* v = FindLocked(voice)) v->volume = volume;
}

void AudioMixer::SetLoop(int voice, bool loop) {
  std::lock_guard lock(mutex_);
  if (Voice* v = FindLocked(voice)) v->loop = loop;
}

bool AudioMixer::IsActive(int voice) const {
  std::lock_guard lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
}

int AudioMixer::ActiveVoices() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(voices_.size());
}

void AudioMixer::SetMasterVolume(float volume) {
  std::lock_guard lock(mutex_);
  master_ = std::max(0.0f, volume);
}

float AudioMixer::masterVolume() const {
  std::lock_guard lock(mutex_);
  return master_;
}

void AudioMixer::SetMuted(bool muted) {
  std::lock_guard lock(mutex_);
  muted_ = muted;
}

bool AudioMixer::muted() const {
  std::lock_guard lock(mutex_);
  return muted_;
}

int64_t AudioMixer::framesMixed() const {
  std::lock_guard lock(mutex_);
  return framesMixed_;
}

void AudioMixer::Mix(float* out, int frames, int channels) {
  if (!out || frames <= 0 || channels <= 0) return;
  std::fill(out, out + static_cast<size_t>(frames) * channels, 0.0f);
  std::lock_guard lock(mutex_);
  // Muting only zeroes the gain; voices still advance and can end while muted.
  float gain = muted_ ? 0.0f : master_;
  for (Voice& v : voices_) {
    const std::vector<float>& s = v.clip->samples();
    for (int f = 0; f < frames; ++f) {
      // Checked before each read, so a loop wraps within the same frame and leaves no gap.
      if (v.position >= s.size()) {
        if (!v.loop) break;
        v.position = 0;
      }
      float x = s[v.position++] * v.volume * gain;
      // The mono sample goes to each channel: in stereo, frame 3 fills slots 6 and 7.
      for (int c = 0; c < channels; ++c) out[static_cast<size_t>(f) * channels + c] += x;
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.position >= v.clip->samples().size(); });
  // Clamped after all voices are summed: 0.8 + 0.7 - 0.6 gives 0.9, where clamping along the way
  // would give 0.4.
  for (size_t i = 0; i < static_cast<size_t>(frames) * channels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  framesMixed_ += frames;
}

}  // namespace khela
