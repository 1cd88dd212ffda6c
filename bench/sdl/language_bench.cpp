// One whole frame of the sign-in and menu screens (engine to DrawList to pixels, on the
// software renderer) in English and in Bangla: with the layouts and line textures
// cached, shaped Bengali should cost the frame no more than Latin text.
// Run: build/default/bench/sdl/bench_sdl --benchmark_filter=Language
#include <benchmark/benchmark.h>

#include "scene_frame.h"

namespace khela::bench {
namespace {

// state.range(0): the scene's build index; state.range(1): 0 English, 1 Bangla.
void BM_LanguageFrame(benchmark::State& state) {
  SceneEngine engine(static_cast<int>(state.range(0)), state.range(1) ? LanguageId::Bangla : LanguageId::English);
  auto canvas = CanvasOrSkip(state);
  if (!canvas) return;
  DrawList list;
  for (auto _ : state) {
    list.Clear();
    engine->Render(list);
    Image img = canvas->Paint(list);
    benchmark::DoNotOptimize(img.pixels().data());
  }
  state.counters["text lines"] = static_cast<double>(canvas->painter().cachedTextLines());
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LanguageFrame)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"scene", "bangla"})->Unit(benchmark::kMillisecond);

// A Bangla label whose number changes every frame: each frame lays out, shapes and
// renders a new line (the uncached worst case).
void BM_LanguageChangingBanglaText(benchmark::State& state) { PaintChangingText(state, "কয়েন: "); }
BENCHMARK(BM_LanguageChangingBanglaText)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace khela::bench
