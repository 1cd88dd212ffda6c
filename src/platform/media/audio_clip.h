#pragma once
// AudioClip: a synthesised sound, mono float samples (-1..1) at 44100 Hz. The game's
// sounds are made from tones, sweeps and noise bursts shaped by an envelope, and may be
// joined or layered. Clips are shared between sources as shared_ptr<const AudioClip>.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace khela {

constexpr int kAudioSampleRate = 44100;

// Attack rises from 0 to full, decay falls to `sustain`, and the last `release` seconds
// fall to 0. Times in seconds; a zero time is an instant step.
struct Envelope {
  double attack = 0.005;
  double decay = 0;
  float sustain = 1;
  double release = 0.02;
  // The gain at `t` seconds into a sound lasting `length` seconds.
  float GainAt(double t, double length) const;
};

enum class Waveform { Sine, Square, Triangle, Saw };

class AudioClip {
 public:
  AudioClip() = default;
  AudioClip(std::string name, std::vector<float> samples) : name_(std::move(name)), samples_(std::move(samples)) {}

  // A tone at `frequency` Hz.
  static AudioClip Tone(std::string name, double frequency, double seconds, float volume = 0.5f,
                        Envelope env = {}, Waveform wave = Waveform::Sine);
  // A sweep from `fromHz` to `toHz`, the pitch moving exponentially (even in musical steps).
  static AudioClip Chirp(std::string name, double fromHz, double toHz, double seconds, float volume = 0.5f,
                         Envelope env = {}, Waveform wave = Waveform::Sine);
  // White noise, the same for the same seed.
  static AudioClip Noise(std::string name, double seconds, float volume = 0.5f, Envelope env = {},
                         uint32_t seed = 1);
  // This clip followed by `next`.
  AudioClip Then(const AudioClip& next) const;
  // This clip and `other` played together (the longer sets the length), clamped to -1..1.
  AudioClip With(const AudioClip& other) const;

  const std::string& name() const { return name_; }
  const std::vector<float>& samples() const { return samples_; }
  int sampleCount() const { return static_cast<int>(samples_.size()); }
  double length() const { return static_cast<double>(samples_.size()) / kAudioSampleRate; }  // seconds
  float Peak() const;  // largest absolute sample

 private:
  std::string name_;
  std::vector<float> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace khela
