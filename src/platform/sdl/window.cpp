#include "platform/sdl/window.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/engine/draw_list.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/sdl/audio_out.h"
#include "platform/sdl/desktop_hooks.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/window_fit.h"
#include "platform/ui/text_metrics.h"

namespace khela {
namespace {

constexpr double kMaxFrameSeconds = 0.1;
constexpr double kFrameSeconds = 1.0 / 60.0;  // pacing when the display does not sync
constexpr Color kBarColor = Color::RGB8(0x06, 0x12, 0x0e);  // beside a letter-boxed canvas
class RendererFrame : public WindowFrame {
 public:
  RendererFrame(SDL_Renderer* r, Painter& painter, const DrawList& list, const Rect& viewport)
      : renderer_(r), painter_(painter), list_(list), viewport_(viewport) {}
  void MarkPainted() { painted_ = true; }
  Image Capture() override {
    if (!painted_) return {};
    // After a frame was shown the back buffer's content is undefined: paint the same
    // list again (the next frame clears it anyway).
    painter_.Paint(list_, viewport_, kBarColor);
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return {};
    Image image(w, h);
    auto& px = image.pixels();
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4) != 0) {
      Log::Warning(std::string("Screenshot: ") + SDL_GetError());
      return {};
    }
    // The window is opaque; the read-back alpha is whatever the backbuffer holds.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return image;
  }

 private:
  SDL_Renderer* renderer_;
  Painter& painter_;
  const DrawList& list_;
  const Rect& viewport_;
  bool painted_ = false;
};

// Owns SDL's subsystems for the life of the loop, releasing in reverse order.
struct SdlSession {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  Rect viewport;  // where the portrait canvas sits in the renderer's pixels
  ~SdlSession() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

void UpdateScreenSize(Engine& engine, SdlSession& sdl) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(sdl.renderer, &w, &h) == 0 && w > 0 && h > 0) {
    sdl.viewport = PortraitViewport({static_cast<float>(w), static_cast<float>(h)});
    engine.SetScreenSize(sdl.viewport.size);
  }
}

// Window coordinates to the engine's screen pixels (renderer pixels differ from window
// coordinates on high-density displays; the viewport's offset is taken off).
Vec2 OutputPixels(SDL_Renderer* renderer) {
  int rw = 0, rh = 0;
  SDL_GetRendererOutputSize(renderer, &rw, &rh);
  return {static_cast<float>(rw), static_cast<float>(rh)};
}

Vec2 ToPixels(const SdlSession& sdl, float x, float y) {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(sdl.window, &ww, &wh);
  return CanvasPoint({x, y}, {static_cast<float>(ww), static_cast<float>(wh)}, OutputPixels(sdl.renderer), sdl.viewport);
}

// The aspect a window keeps and the size it was last held to.
struct AspectLock {
  float aspect = 0;
  WindowSize last;
};

// A window the player resized keeps the aspect it had (see KeptAspect), unless it is
// maximised or full-screen.
void KeepAspect(SDL_Window* window, AspectLock& lock) {
  WindowSize now;
  SDL_GetWindowSize(window, &now.w, &now.h);
  std::optional<WindowSize> kept = KeptAspect(now, lock.last, lock.aspect);
  if (!kept) return;
  if (SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
  lock.last = *kept;
  if (*kept != now) SDL_SetWindowSize(window, kept->w, kept->h);
}

// Feeds one window event to the engine. False when the window was closed.

bool HandleEvent(const SDL_Event& e, Engine& engine, SdlSession& sdl, SDL_FingerID& primaryFinger, bool& fingerDown,
                 AspectLock& lock) {
  Input& in = engine.input();
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_RESIZED) KeepAspect(sdl.window, lock);
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateScreenSize(engine, sdl);
      break;
    // Touches synthesise mouse events too; those are skipped, the finger events count.
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) in.FeedPointerMove(ToPixels(sdl, e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        in.FeedPointerPress(ToPixels(sdl, e.button.x, e.button.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        in.FeedPointerRelease(ToPixels(sdl, e.button.x, e.button.y));
      break;
    case SDL_MOUSEWHEEL:
      in.FeedWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -static_cast<float>(e.wheel.y)
                                                               : static_cast<float>(e.wheel.y));
      break;
    // Touch: the first finger down is the pointer until it lifts.
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      Vec2 p = CanvasPoint({e.tfinger.x, e.tfinger.y}, {1, 1}, OutputPixels(sdl.renderer), sdl.viewport);
      if (e.type == SDL_FINGERDOWN && !fingerDown) {
        fingerDown = true;
        primaryFinger = e.tfinger.fingerId;
        in.FeedPointerPress(p);
      } else if (fingerDown && e.tfinger.fingerId == primaryFinger) {
        if (e.type == SDL_FINGERMOTION) in.FeedPointerMove(p);
        if (e.type == SDL_FINGERUP) {
          fingerDown = false;
          in.FeedPointerRelease(p);
        }
      }
      break;
    }
    case SDL_KEYDOWN:
      if (!e.key.repeat) {
        Key k = KeyFromKeycode(e.key.keysym.sym);
        if (k != Key::Unknown) in.FeedKeyDown(k);
      }
      break;
    case SDL_KEYUP: {
      Key k = KeyFromKeycode(e.key.keysym.sym);
      if (k != Key::Unknown) in.FeedKeyUp(k);
      break;
    }
    case SDL_TEXTEDITING:
      in.FeedComposition(e.edit.text);
      break;
    case SDL_TEXTINPUT:
      in.FeedText(e.text.text);
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

// What lives as long as the loop: the window, its painter and the frame state.
struct WindowLoop::State {
  State(Engine& e, const WindowOptions& o, FrameHook& h) : engine(e), options(o), hook(h) {}
  Engine& engine;
  WindowOptions options;
  FrameHook& hook;
  SdlSession sdl;
  std::unique_ptr<Painter> painter;
  std::unique_ptr<AudioOut> audio;
  AspectLock lock;
  DrawList list;
  std::unique_ptr<RendererFrame> frame;
  SDL_FingerID finger = 0;
  bool fingerDown = false;
  bool synced = false;
  double ticksPerSecond = 1;
  Uint64 last = 0;
  bool running = false;
};

WindowLoop::WindowLoop(Engine& engine, const WindowOptions& options, FrameHook& hook)
    : state_(std::make_unique<State>(engine, options, hook)) {}

WindowLoop::~WindowLoop() {
  State& s = *state_;
  if (!s.frame) return;  // never opened
  SDL_StopTextInput();
  s.engine.Get<TextMetrics>().SetMeasure({});  // the painter and its fonts end with this loop
  s.audio.reset();
  // The clipboard and opener above need the window system, which ends here.
  s.engine.SetPlatform(std::make_unique<PlatformHooks>());
}

int WindowLoop::Open() {
  State& s = *state_;
  const WindowOptions& options = s.options;
  Engine& engine = s.engine;
  SdlSession& sdl = s.sdl;
  FontFiles fonts;
  std::string error;
  if (!FindFontFiles(DefaultFontDirs(), fonts, error)) {
    Log::Error(error);
    return 2;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("Cannot start the window system: ") + SDL_GetError());
    return 2;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | (options.highDensity ? SDL_WINDOW_ALLOW_HIGHDPI : 0);
  sdl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, options.width), std::max(1, options.height), flags);
  if (!sdl.window) {
    Log::Error(std::string("Cannot open the window: ") + SDL_GetError());
    return 2;
  }
  sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
  if (!sdl.renderer) {
    Log::Error(std::string("Cannot create a renderer: ") + SDL_GetError());
    return 2;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdl.renderer, &info);
  s.synced = options.hostPaced || (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;

  s.painter = std::make_unique<Painter>(sdl.renderer, fonts);
  if (!s.painter->Ready(error)) {
    Log::Error(error);
    return 2;
  }

  bool reachable = engine.platform().reachable;  // as the server link set it
  engine.SetPlatform(options.makeHooks ? options.makeHooks() : std::make_unique<DesktopHooks>());
  engine.platform().reachable = reachable;
  UpdateScreenSize(engine, sdl);
  if (options.audio) s.audio = AudioOut::Open(options.audio, options.audioFormat);
  SDL_StartTextInput();

  Painter& painter = *s.painter;
  engine.Get<TextMetrics>().SetMeasure(
      [&painter](std::string_view text, float px, bool bold) { return painter.MeasureWidth(text, px, bold); });
  s.lock = AspectLock{!options.keepAspect ? 0.0f
                                          : static_cast<float>(std::max(1, options.width)) / static_cast<float>(std::max(1, options.height)),
                      {std::max(1, options.width), std::max(1, options.height)}};
  s.frame = std::make_unique<RendererFrame>(sdl.renderer, painter, s.list, sdl.viewport);
  s.ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  s.last = SDL_GetPerformanceCounter();
  s.running = true;
  return 0;
}

bool WindowLoop::Step() {
  State& s = *state_;
  if (!s.running) return false;
  Engine& engine = s.engine;
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (!HandleEvent(e, engine, s.sdl, s.finger, s.fingerDown, s.lock)) s.running = false;
  if (!s.running) return false;

  Uint64 now = SDL_GetPerformanceCounter();
  double dt = std::min(kMaxFrameSeconds, (now - s.last) / s.ticksPerSecond);
  s.last = now;
  s.hook.BeforeTick(*s.frame);
  engine.Tick(dt);
  if (s.audio) s.audio->Pump();

  s.list.Clear();
  engine.Render(s.list);
  s.painter->Paint(s.list, s.sdl.viewport, kBarColor);
  s.frame->MarkPainted();
  if (!s.hook.AfterFrame(*s.frame)) s.running = false;
  SDL_RenderPresent(s.sdl.renderer);
  if (engine.quitRequested()) s.running = false;

  if (!s.synced) {
    double spent = (SDL_GetPerformanceCounter() - now) / s.ticksPerSecond;
    if (spent < kFrameSeconds) SDL_Delay(static_cast<Uint32>((kFrameSeconds - spent) * 1000));
  }
  return s.running;
}

int RunWindow(Engine& engine, const WindowOptions& options, FrameHook& hook) {
  WindowLoop loop(engine, options, hook);
  if (int status = loop.Open(); status != 0) return status;
  while (loop.Step()) {
  }
  return 0;
}

}  // namespace khela
