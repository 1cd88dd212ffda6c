// Frame time of the menu and of the board in the desktop window, on the software renderer
// (run it under a virtual X display: `xvfb-run -a build/default/bench/sdl/bench_frame_time`).
// Each benchmark opens the window on the scene, lets it settle, then measures the work of
// every frame (input, engine tick, drawing the frame and painting it; not the wait for
// the display) for a few hundred frames and reports their median and 99th percentile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "../support/scratch_dir.h"
#include "match/game_master.h"
#include "platform/engine/engine.h"
#include "platform/lang/language.h"
#include "platform/sdl/window.h"
#include "scenes/board_scene.h"
#include "scenes/main_menu_scene.h"
#include "scenes/reward_screens.h"
#include "ads/ad_spinner.h"
#include "scenes/scenes.h"

namespace khela {
namespace {

constexpr int kSettleFrames = 60;
constexpr int kMeasuredFrames = 600;

class FrameClock : public FrameHook {
 public:
  void BeforeTick(WindowFrame&) override { start_ = std::chrono::steady_clock::now(); }
  bool AfterFrame(WindowFrame&) override {
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    if (++frames_ > kSettleFrames) times.push_back(ms);
    return frames_ < kSettleFrames + kMeasuredFrames;
  }
  std::vector<double> times;

 private:
  std::chrono::steady_clock::time_point start_;
  int frames_ = 0;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

void RunScene(benchmark::State& state, int scene, void (*prepare)(Engine&), LanguageId language = LanguageId::English) {
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::vector<double> all;
  for (auto _ : state) {
    bench_support::ScratchDir data("khela-bench-frames");  // settings of its own
    EngineOptions o;
    o.screenSize = {540, 960};
    o.dataDir = data.path();
    Engine engine(o);
    RegisterScenes(engine);
    if (prepare) prepare(engine);
    engine.Get<Language>().Use(language);
    engine.LoadSceneNow(scene);
    WindowOptions w;
    FrameClock clock;
    if (RunWindow(engine, w, clock) != 0) {
      state.SkipWithError("no window: run under a display (xvfb-run -a)");
      return;
    }
    all.insert(all.end(), clock.times.begin(), clock.times.end());
  }
  state.counters["median_ms"] = Percentile(all, 0.5);
  state.counters["p99_ms"] = Percentile(all, 0.99);
  state.counters["frames"] = static_cast<double>(all.size());
}

void BM_MenuFrame(benchmark::State& state) { RunScene(state, kMainMenuSceneIndex, nullptr); }
BENCHMARK(BM_MenuFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void ComputersPlay(Engine& e) { GameMaster::Ensure(e).SetBoardMode(BoardMode::ComputerVsComputer); }

void BM_BoardFrame(benchmark::State& state) { RunScene(state, kBoardSceneIndex, ComputersPlay); }
BENCHMARK(BM_BoardFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same in Bangla: every text shaped in its script runs (the painter caches them).
void BM_MenuFrameBangla(benchmark::State& state) {
  RunScene(state, kMainMenuSceneIndex, nullptr, LanguageId::Bangla);
}
BENCHMARK(BM_MenuFrameBangla)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BoardFrameBangla(benchmark::State& state) {
  RunScene(state, kBoardSceneIndex, ComputersPlay, LanguageId::Bangla);
}
BENCHMARK(BM_BoardFrameBangla)->Iterations(1)->Unit(benchmark::kMillisecond);

// The reward wheel open on the menu and turning all the while (a spin of 30 turns): its
// face, labels, flapper and chasing rim lights change every frame, the worst of the
// wheel screens (the duel's wheel is the same piece).
void WheelTurning(Engine& e) {
  e.sceneLoaded.Add([&e](int index) {
    if (index != kMainMenuSceneIndex) return;
    RewardScreens* screens = e.FindComponent<RewardScreens>();
    if (!screens || !screens->spinner) return;
    screens->OpenRewardWheel();
    screens->spinner->StartRoutine(screens->spinner->OtherSpinTheWheel(30, 30 * 360 + 135, 0));
  });
}

void BM_RewardWheelFrame(benchmark::State& state) { RunScene(state, kMainMenuSceneIndex, WheelTurning); }
BENCHMARK(BM_RewardWheelFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace khela

BENCHMARK_MAIN();
