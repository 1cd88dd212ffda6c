/*
 * Drives a session inside a window and saves painted frames as PNG files. RunInWindow gives
 * RunWindow a hook whose BeforeTick and AfterFrame wrap the session's own steps, and AfterFrame
 * passes on the session's answer whether to continue. The script's screenshot step and the final
 * screenshot both go through SavePng, one from the frame remembered in last_, the other from the
 * frame just handed in.
 */
#include "app/window_mode.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/app_session.h"
#include "app/options.h"
#include "platform/automation/script_runner.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_mixer.h"
#include "platform/media/png.h"
#include "platform/sdl/window.h"

namespace khela {
namespace {

class SessionHook : public FrameHook {
 public:
  SessionHook(AppSession& session, std::string screenshot) : session_(session), screenshot_(std::move(screenshot)) {}

  void BeforeTick(WindowFrame& last) override {
    if (!handlerSet_ && session_.script()) {
      // A script's screenshot step saves the last painted frame.
      session_.script()->SetScreenshotHandler([this](const std::string& path) {
        std::string error;
        // SavePng fills error on each failure, so an empty error here means that last_ was still
        // null.
        if (!last_ || !SavePng(last_->Capture(), path, error)) return error.empty() ? "no frame painted yet" : error;
        return std::string();
      });
      handlerSet_ = true;
    }
    // Set ahead of the session's step, so a screenshot asked for during that step already has a
    // frame to capture.
    last_ = &last;
    session_.BeforeTick();
  }
  bool AfterFrame(WindowFrame& frame) override {
    bool more = session_.AfterTick();
    // Taken once the session ends, and only with exit code 0, so a failed session gets no final
    // picture.
    if (!more && !screenshot_.empty() && session_.exitCode() == 0) {
      std::string error;
      if (!SavePng(frame.Capture(), screenshot_, error)) {
        Log::Error("Screenshot failed: " + error);
        screenshotFailed_ = true;
      }
    }
    return more;
  }
  bool screenshotFailed() const { return screenshotFailed_; }

 private:
  AppSession& session_;
  std::string screenshot_;
  WindowFrame* last_ = nullptr;
  bool handlerSet_ = false;
  bool screenshotFailed_ = false;
};

}  // namespace

bool SavePng(const Image& image, const std::string& path, std::string& error) {
  if (image.empty()) {
    error = "nothing to save";
    return false;
  }
  std::vector<uint8_t> bytes = EncodePng(image);
  if (bytes.empty()) {
    error = "PNG encoding failed";
    return false;
  }
  std::string tmp = path + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check flushes buffered bytes, so a full disk shows in the stream state
    // before the rename replaces an existing picture.
    out.close();
    if (!out) {
      std::remove(tmp.c_str());
      error = "cannot write " + tmp;
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::remove(tmp.c_str());
    error = "cannot write " + path + ": " + ec.message();
    return false;
  }
  return true;
}

int RunInWindow(Engine& engine, AppSession& session, const AppOptions& options) {
  WindowOptions window;
  window.width = options.width;
  window.height = options.height;
  AudioMixer& mixer = engine.Get<AudioMixer>();
  window.audio = [&mixer](float* out, int frames) { mixer.Mix(out, frames, 2); };
  window.audioFormat = {kAudioSampleRate, 2};
  SessionHook hook(session, options.screenshot);
  int status = RunWindow(engine, window, hook);
  // A window failure outranks the other results and skips Close.
  if (status != 0) return status;
  session.Close("the window was closed before the script ended");
  if (hook.screenshotFailed()) return 1;
  return session.exitCode();
}

}  // namespace khela
