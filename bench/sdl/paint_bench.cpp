// Painting one frame of the demo scene the way the window does (engine to DrawList,
// DrawList to pixels), on the software renderer so it runs without a display.
#include <benchmark/benchmark.h>

#include "scene_frame.h"

namespace khela::bench {
namespace {

// The engine's part: every drawable paints into the list.
void BM_RenderDemoToDrawList(benchmark::State& state) {
  SceneEngine engine(kDemoSceneIndex);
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
  SceneEngine engine(kDemoSceneIndex);
  auto canvas = CanvasOrSkip(state);
  if (!canvas) return;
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
void BM_PaintChangingText(benchmark::State& state) { PaintChangingText(state, "Coins: "); }
BENCHMARK(BM_PaintChangingText)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace khela::bench

BENCHMARK_MAIN();
