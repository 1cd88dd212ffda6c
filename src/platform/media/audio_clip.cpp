/*
 * Synthesises clips as sample arrays and combines them. Tone and Chirp share Oscillate and differ
 * only in the frequency they supply, while Noise runs its own generator. In each, a sample is
 * volume times envelope gain times waveform. Then and With build new clips that keep the left
 * clip's name, and need no resampling because all clips use one rate.
 */
#include "platform/media/audio_clip.h"

#include <algorithm>
#include <cmath>

namespace khela {
namespace {
constexpr double kTwoPi = 6.283185307179586;

// Rounds to the nearest sample: 0.5 s gives 22050. Zero or negative lengths give 0 and so an empty
// clip.
int SamplesFor(double seconds) {
  return seconds > 0 ? static_cast<int>(std::lround(seconds * kAudioSampleRate)) : 0;
}

// One period of the waveform at phase 0..1.
float Wave(Waveform w, double phase) {
  // Oscillate lets the phase grow past 1, so only the fraction is kept.
  phase -= std::floor(phase);
  switch (w) {
    case Waveform::Sine: return static_cast<float>(std::sin(kTwoPi * phase));
    case Waveform::Square: return phase < 0.5 ? 1.0f : -1.0f;
    // Runs from -1 at phase 0 through 0 at 0.25 to 1 at 0.5, then back down.
    case Waveform::Triangle: return static_cast<float>(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase);
    case Waveform::Saw: return static_cast<float>(2 * phase - 1);
  }
  return 0;
}

// Frequency at sample i given as a function; the phase is the running sum so sweeps stay smooth.
template <typename FreqAt>
std::vector<float> Oscillate(int n, float volume, const Envelope& env, Waveform wave, FreqAt freqAt) {
  std::vector<float> out(static_cast<size_t>(n));
  // The length comes from the rounded sample count, so the release fade fits the samples really
  // made.
  double phase = 0, length = static_cast<double>(n) / kAudioSampleRate;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kAudioSampleRate;
    out[i] = volume * env.GainAt(t, length) * Wave(wave, phase);
    // Phase counts periods: 441 Hz adds 0.01 a sample, so one period takes 100 samples.
    phase += freqAt(i) / kAudioSampleRate;
  }
  return out;
}
}  // namespace

float Envelope::GainAt(double t, double length) const {
  if (t < 0 || t >= length) return 0;
  float g = sustain;
  if (attack > 0 && t < attack) {
    g = static_cast<float>(t / attack);
  } else if (decay > 0 && t < attack + decay) {
    // With attack 0.1, decay 0.2 and sustain 0.5, t = 0.2 is halfway down the decay and gives
    // 0.75.
    g = static_cast<float>(1 - (1 - sustain) * (t - attack) / decay);
  }
  double left = length - t;
  // Multiplies the gain so far, so a sound too short to finish its attack or decay still fades
  // out.
  if (release > 0 && left < release) g *= static_cast<float>(left / release);
  return g;
}

AudioClip AudioClip::Tone(std::string name, double frequency, double seconds, float volume, Envelope env,
                          Waveform wave) {
  return AudioClip(std::move(name),
                   Oscillate(SamplesFor(seconds), volume, env, wave, [frequency](int) { return frequency; }));
}

AudioClip AudioClip::Chirp(std::string name, double fromHz, double toHz, double seconds, float volume,
                           Envelope env, Waveform wave) {
  int n = SamplesFor(seconds);
  // The ratio and power below need positive frequencies, so both ends are raised to at least 1 Hz.
  double a = std::max(fromHz, 1.0), b = std::max(toHz, 1.0);
  // Dividing by n - 1 makes the last sample reach b; a single sample stays at a. From 200 to 800
  // Hz the midpoint is 400, not 500.
  return AudioClip(std::move(name), Oscillate(n, volume, env, wave, [a, b, n](int i) {
                     return a * std::pow(b / a, n > 1 ? static_cast<double>(i) / (n - 1) : 0.0);
                   }));
}

AudioClip AudioClip::Noise(std::string name, double seconds, float volume, Envelope env, uint32_t seed) {
  int n = SamplesFor(seconds);
  std::vector<float> out(static_cast<size_t>(n));
  uint32_t x = seed ? seed : 1;  // xorshift32 never leaves 0
  double length = static_cast<double>(n) / kAudioSampleRate;
  for (int i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Maps the 32-bit value to -1..1.
    float white = static_cast<float>(x) / 2147483648.0f - 1.0f;
    out[i] = volume * env.GainAt(static_cast<double>(i) / kAudioSampleRate, length) * white;
  }
  return AudioClip(std::move(name), std::move(out));
}

AudioClip AudioClip::Then(const AudioClip& next) const {
  std::vector<float> s = samples_;
  s.insert(s.end(), next.samples_.begin(), next.samples_.end());
  return AudioClip(name_, std::move(s));
}

AudioClip AudioClip::With(const AudioClip& other) const {
  std::vector<float> s(std::max(samples_.size(), other.samples_.size()), 0.0f);
  for (size_t i = 0; i < s.size(); ++i) {
    float v = (i < samples_.size() ? samples_[i] : 0) + (i < other.samples_.size() ? other.samples_[i] : 0);
    // Loud sums are cut, not scaled: 0.7 + 0.6 becomes 1.
    s[i] = std::clamp(v, -1.0f, 1.0f);
  }
  return AudioClip(name_, std::move(s));
}

float AudioClip::Peak() const {
  float p = 0;
  for (float v : samples_) p = std::max(p, std::fabs(v));
  return p;
}

}  // namespace khela
