// Painting one frame of the demo scene the way the window does (engine to DrawList,
// DrawList to pixels), on the software renderer so it runs without a display.
#include <benchmark/benchmark.h>

#include "platform/engine/engine.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/painter.h"
#include "scenes/scenes.h"

namespace khela {
namespace {

std::unique_ptr<Engine> DemoEngine() {
  EngineOptions o;
  o.screenSize = {540, 960};
  auto engine = std::make_unique<Engine>(o);
  RegisterScenes(*engine);
  engine->LoadSceneNow(kDemoSceneIndex);
  engine->Tick(1.0 / 60.0);
  return engine;
}

// The engine's part: every drawable paints into the list.
void BM_RenderDemoToDrawList(benchmark::State& state) {
  auto engine = DemoEngine();
  DrawList list;
  for (auto _ : state) {
    list.Clear();
    engine->Render(list);
    benchmark::DoNotOptimize(list.commands.data());
  }
  state.counters["commands"] = static_cast<double>(list.commands.size());
}
BENCHMARK(BM_RenderDemoToDrawList);

// The backend's part, with the text and image caches warm as in a running window.
void BM_PaintDemoFrame(benchmark::State& state) {
  auto engine = DemoEngine();
  std::string error;
  auto canvas = OffscreenPainter::Create(540, 960, error);
  if (!canvas) {
    state.SkipWithError(error.c_str());
    return;
  }
  DrawList list;
  engine->Render(list);
  canvas->Paint(list);
  for (auto _ : state) {
    Image img = canvas->Paint(list);
    benchmark::DoNotOptimize(img.pixels().data());
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PaintDemoFrame)->Unit(benchmark::kMillisecond);

// A label whose text changes every frame: each frame lays out and renders a new line.
void BM_PaintChangingText(benchmark::State& state) {
  std::string error;
  auto canvas = OffscreenPainter::Create(540, 200, error);
  if (!canvas) {
    state.SkipWithError(error.c_str());
    return;
  }
  int n = 0;
  DrawList list;
  for (auto _ : state) {
    list.Clear();
    list.Text("Coins: " + std::to_string(n++), {{0, 0}, {540, 200}}, 40, Color::White(), TextAlign::Center);
    Image img = canvas->Paint(list);
    benchmark::DoNotOptimize(img.pixels().data());
  }
  state.counters["cached lines"] = static_cast<double>(canvas->painter().cachedTextLines());
}
BENCHMARK(BM_PaintChangingText)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace khela

BENCHMARK_MAIN();
