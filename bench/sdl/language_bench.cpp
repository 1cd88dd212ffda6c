// One whole frame of the sign-in and menu screens (engine to DrawList to pixels, on the
// software renderer) in English and in Bangla: with the layouts and line textures
// cached, shaped Bengali should cost the frame no more than Latin text.
// Run: build/default/bench/sdl/bench_sdl --benchmark_filter=Language
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "platform/engine/engine.h"
#include "platform/lang/language.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/painter.h"
#include "scenes/scenes.h"

namespace khela {
namespace {

// state.range(0): the scene's build index; state.range(1): 0 English, 1 Bangla.
void BM_LanguageFrame(benchmark::State& state) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("khela-bench-lang-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    EngineOptions o;
    o.screenSize = {540, 960};
    o.dataDir = dir.string();
    Engine engine(o);
    RegisterScenes(engine);
    engine.Get<Language>().Use(state.range(1) ? LanguageId::Bangla : LanguageId::English);
    engine.LoadSceneNow(static_cast<int>(state.range(0)));
    engine.Tick(1.0 / 60.0);
    std::string error;
    auto canvas = OffscreenPainter::Create(540, 960, error);
    if (!canvas) {
      state.SkipWithError(error.c_str());
      return;
    }
    DrawList list;
    for (auto _ : state) {
      list.Clear();
      engine.Render(list);
      Image img = canvas->Paint(list);
      benchmark::DoNotOptimize(img.pixels().data());
    }
    state.counters["text lines"] = static_cast<double>(canvas->painter().cachedTextLines());
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LanguageFrame)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"scene", "bangla"})->Unit(benchmark::kMillisecond);

// A Bangla label whose number changes every frame: each frame lays out, shapes and
// renders a new line (the uncached worst case).
void BM_LanguageChangingBanglaText(benchmark::State& state) {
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
    list.Text("কয়েন: " + std::to_string(n++), {{0, 0}, {540, 200}}, 40, Color::White(), TextAlign::Center);
    Image img = canvas->Paint(list);
    benchmark::DoNotOptimize(img.pixels().data());
  }
}
BENCHMARK(BM_LanguageChangingBanglaText)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace khela
