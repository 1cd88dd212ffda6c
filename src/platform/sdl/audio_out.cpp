#include "platform/sdl/audio_out.h"

#include <SDL.h>

#include "platform/log/log.h"

namespace khela {

std::unique_ptr<AudioOut> AudioOut::Open(AudioPull pull, AudioFormat format) {
  if (!pull || format.sampleRate <= 0 || format.channels <= 0) return nullptr;
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Info(std::string("No sound: ") + SDL_GetError());
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = format.sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(format.channels);
  want.samples = 1024;
  want.callback = nullptr;  // queued from the main thread
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to the device's format itself.
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (dev == 0) {
    Log::Info(std::string("No sound: ") + SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<AudioOut> out(new AudioOut());
  out->device_ = dev;
  out->pull_ = std::move(pull);
  out->format_ = format;
  SDL_PauseAudioDevice(dev, 0);
  return out;
}

AudioOut::~AudioOut() {
  if (device_) SDL_CloseAudioDevice(device_);
}

void AudioOut::Pump() {
  const size_t frameBytes = sizeof(float) * static_cast<size_t>(format_.channels);
  const size_t queued = SDL_GetQueuedAudioSize(device_) / frameBytes;
  const size_t target = static_cast<size_t>(kAheadSeconds * format_.sampleRate);
  if (queued >= target) return;
  int frames = static_cast<int>(target - queued);
  buffer_.assign(static_cast<size_t>(frames) * format_.channels, 0.0f);
  pull_(buffer_.data(), frames);
  SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(float)));
}

}  // namespace khela
