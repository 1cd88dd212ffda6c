// One engine frame with a populated scene: objects whose components update, wait in
// routines and probe the physics world, the shape of a board match's busy frame.
#include <benchmark/benchmark.h>

#include "platform/engine/engine.h"

namespace khela {
namespace {

class Mover : public Component {
 public:
  void OnUpdate() override {
    Vec2 p = transform().localPosition();
    transform().SetLocalPosition({p.x + 0.001f, p.y});
  }
};

class Pulser : public Component {
 public:
  int pulses = 0;
  void OnStart() override { StartRoutine(Pulse()); }
  Routine Pulse() {
    while (true) {
      co_await Seconds(0.05);
      ++pulses;
    }
  }
};

class Prober : public Component {
 public:
  int hits = 0;
  void OnUpdate() override {
    if (engine().physics().BoxCast(transform().position(), {0.2f, 0.2f}, 0, {0, 0}, 0)) ++hits;
  }
};

void BuildScene(Engine& e, int objects, int probers) {
  for (int i = 0; i < objects; ++i) {
    auto& o = e.CreateObject("o" + std::to_string(i));
    o.transform().SetPosition({static_cast<float>(i % 40), static_cast<float>(i / 40)});
    o.AddComponent<Mover>();
    o.AddComponent<Pulser>();
    o.AddComponent<BoxCollider2D>().size = {0.8f, 0.8f};
    if (i < probers) o.AddComponent<Prober>();
  }
}

void BM_Frame(benchmark::State& state) {
  Engine e;
  BuildScene(e, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  e.Tick(1.0 / 60);
  for (auto _ : state) e.Tick(1.0 / 60);
  state.counters["objects"] = static_cast<double>(state.range(0));
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// 1,000 objects with three components each; with no probes, and with 16 tapped-token probes a frame.
BENCHMARK(BM_Frame)->Args({1000, 0})->Args({1000, 16})->Unit(benchmark::kMicrosecond);

void BM_FindByName(benchmark::State& state) {
  Engine e;
  BuildScene(e, 1000, 0);
  for (auto _ : state) benchmark::DoNotOptimize(e.Find("o999"));
}
BENCHMARK(BM_FindByName)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace khela

BENCHMARK_MAIN();
