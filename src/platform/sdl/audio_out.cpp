#include "platform/sdl/audio_out.h"

#include <SDL.h>
#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include <cstdarg>
#include <cstdio>

#include "platform/log/log.h"

namespace khela {
namespace {

#if defined(__EMSCRIPTEN__)
void RouteAlsaMessages() {}  // a browser plays through its own audio, never ALSA
#else
// alsa-lib writes every step of a failed device search straight to stderr (nine lines
// when the machine has no sound card). Its messages go to the log's trace lines
// instead, and a failure is said once, as "No sound: ...".
void AlsaToTrace(const char* file, int line, const char* function, int err, const char* format, ...) {
  (void)file;
  (void)line;
  (void)function;
  (void)err;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Log::Debug(std::string("ALSA: ") + text);
}

void RouteAlsaMessages() {
  static const bool routed = [] {
    // The same library SDL loads for its ALSA driver (never closed: SDL keeps it too).
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return false;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    return setHandler && setHandler(&AlsaToTrace) == 0;
  }();
  (void)routed;
}
#endif

}  // namespace

std::unique_ptr<AudioOut> AudioOut::Open(AudioPull pull, AudioFormat format) {
  if (!pull || format.sampleRate <= 0 || format.channels <= 0) return nullptr;
  RouteAlsaMessages();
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
  // SDL counts bytes, so they are turned into frames. At 44100 Hz the target is 2646 frames; with
  // 8000 bytes of stereo queued, 1000 frames remain and 1646 are pulled.
  const size_t queued = SDL_GetQueuedAudioSize(device_) / frameBytes;
  const size_t target = static_cast<size_t>(kAheadSeconds * format_.sampleRate);
  // Also keeps the unsigned subtraction below from wrapping.
  if (queued >= target) return;
  int frames = static_cast<int>(target - queued);
  buffer_.assign(static_cast<size_t>(frames) * format_.channels, 0.0f);
  pull_(buffer_.data(), frames);
  // SDL copies the samples, so the buffer can be reused on the next call.
  SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(float)));
}

}  // namespace khela
