#pragma once
// The desktop window: the one loop that runs the engine at real time with SDL2.
// Nothing outside src/platform/sdl includes SDL; the rest of the app sees only this.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/platform_hooks.h"
#include "platform/media/image.h"
#include "platform/sdl/audio_out.h"
#include "platform/sdl/window_fit.h"

namespace khela {

class Engine;

struct WindowOptions {
  int width = 540;   // portrait by default; the engine's screen size follows the window
  int height = 960;
  std::string title = "Khela";
  // Sound out, pulled once a frame on the main thread; none when empty. When no device
  // can be opened the window runs silent.
  AudioPull audio;
  AudioFormat audioFormat;
  // Paint at the display's full pixel density (a phone's browser) rather than one
  // pixel per window unit.
  bool highDensity = false;
  // The host paces the frames (the browser calls Step once per display refresh), so a
  // frame never waits for its time.
  bool hostPaced = false;
  // A resized window keeps the aspect it opened with; off where the host shapes the
  // window itself (a page fits the canvas to the screen and its safe areas), and the
  // portrait screen letter-boxes inside whatever shape it gets.
  bool keepAspect = true;
  // The device answers the engine gets while the window is open; empty: the desktop's.
  std::function<std::unique_ptr<PlatformHooks>()> makeHooks;
};

// The window's latest painted frame.
class WindowFrame {
 public:
  virtual ~WindowFrame() = default;
  // The window's pixels as last painted (RGBA, top row first); the frame is painted
  // again off-screen first, so this also works after it was shown. Empty before the
  // first frame or when reading fails.
  virtual Image Capture() = 0;
};

// What the app does around each engine tick of the window loop.
class FrameHook {
 public:
  virtual ~FrameHook() = default;
  // Before each engine tick, after the window's input was fed to the engine. `last` is
  // the frame painted before (nothing yet in the first frame).
  virtual void BeforeTick(WindowFrame& /*last*/) {}
  // After the frame was painted, before it is shown. Returning false ends the loop.
  virtual bool AfterFrame(WindowFrame& frame) = 0;
};

// Opens the window and runs frames until the hook says stop, the engine asks to quit or
// the window is closed. Each frame: window events are fed to engine.input(), the hook's
// BeforeTick runs, the engine ticks by the real time elapsed (at most 0.1 s a frame, so a
// stall does not turn into a burst of catch-up steps), the frame is painted, the hook's
// AfterFrame runs and the frame is shown. Returns 0 when the loop ran, or non-zero with
// the reason logged as an error when the window, renderer or font could not be set up.
// The engine's screen is the PortraitViewport of the window; a window the player resizes
// keeps the aspect it was opened with (unless maximised or full-screen). While it runs,
// the engine's TextMetrics measure with the window's font.
int RunWindow(Engine& engine, const WindowOptions& options, FrameHook& hook);

// The same loop a frame at a time, for a host that owns the loop itself: Open once
// (0, or the status RunWindow would return), then Step per frame until it returns
// false. Everything ends with the object.
class WindowLoop {
 public:
  WindowLoop(Engine& engine, const WindowOptions& options, FrameHook& hook);
  ~WindowLoop();
  WindowLoop(const WindowLoop&) = delete;
  WindowLoop& operator=(const WindowLoop&) = delete;
  int Open();
  bool Step();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace khela
