#pragma once
// Set-up shared by the painting benchmarks: an engine on one scene in the portrait
// canvas size, and the software canvas that paints its frames without a display.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../support/scratch_dir.h"
#include "platform/engine/engine.h"
#include "platform/lang/language.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/painter.h"
#include "scenes/scenes.h"

namespace khela::bench {

constexpr int kCanvasWidth = 540;
constexpr int kCanvasHeight = 960;

// An engine on `scene` in `language` after its first frame, its settings in a folder
// of its own (removed with it).
class SceneEngine {
 public:
  explicit SceneEngine(int scene, LanguageId language = LanguageId::English) : dir_("khela-bench-scene") {
    EngineOptions o;
    o.screenSize = {kCanvasWidth, kCanvasHeight};
    o.dataDir = dir_.path();
    engine_ = std::make_unique<Engine>(o);
    RegisterScenes(*engine_);
    engine_->Get<Language>().Use(language);
    engine_->LoadSceneNow(scene);
    engine_->Tick(1.0 / 60.0);
  }
  Engine& operator*() { return *engine_; }
  Engine* operator->() { return engine_.get(); }

 private:
  bench_support::ScratchDir dir_;  // outlives the engine
  std::unique_ptr<Engine> engine_;
};

// A software canvas, or null with the benchmark skipped for the reason.
inline std::unique_ptr<OffscreenPainter> CanvasOrSkip(benchmark::State& state, int width = kCanvasWidth,
                                                      int height = kCanvasHeight) {
  std::string error;
  auto canvas = OffscreenPainter::Create(width, height, error);
  if (!canvas) state.SkipWithError(error.c_str());
  return canvas;
}

// A label of `prefix` and a number that changes every frame: each frame lays out and
// renders a new line (the uncached worst case).
inline void PaintChangingText(benchmark::State& state, const std::string& prefix) {
  auto canvas = CanvasOrSkip(state, kCanvasWidth, 200);
  if (!canvas) return;
  int n = 0;
  DrawList list;
  for (auto _ : state) {
    list.Clear();
    list.Text(prefix + std::to_string(n++), {{0, 0}, {kCanvasWidth, 200}}, 40, Color::White(), TextAlign::Center);
    Image img = canvas->Paint(list);
    benchmark::DoNotOptimize(img.pixels().data());
  }
  state.counters["cached lines"] = static_cast<double>(canvas->painter().cachedTextLines());
}

}  // namespace khela::bench
