#pragma once
// Sound out: an audio device fed from the main thread. Each frame, Pump pulls enough
// interleaved float samples to keep a short queue ahead of the device, so the mixer
// only ever runs on the engine's thread and nothing needs a lock.
#include <functional>
#include <memory>
#include <vector>

namespace khela {

// Fills `out` with `frames` frames of interleaved samples in -1..1.
using AudioPull = std::function<void(float* out, int frames)>;

struct AudioFormat {
  int sampleRate = 44100;
  int channels = 2;
};

class AudioOut {
 public:
  // Null (with a plain log line) when no audio device can be opened: the game runs silent.
  static std::unique_ptr<AudioOut> Open(AudioPull pull, AudioFormat format);
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  // Tops the device's queue up to about `kAheadSeconds` of sound.
  void Pump();
  static constexpr double kAheadSeconds = 0.06;

 private:
  AudioOut() = default;
  uint32_t device_ = 0;
  AudioPull pull_;
  AudioFormat format_;
  std::vector<float> buffer_;
};

}  // namespace khela
