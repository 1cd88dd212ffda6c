// What the media and storage layers cost per use: one durable save-store change, one
// audio block mixed, one profile-sized picture encoded and decoded.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/log/log.h"
#include "platform/media/audio_mixer.h"
#include "platform/media/png.h"
#include "platform/storage/save_store.h"

namespace khela {
namespace {

void BM_SaveStoreSetInt(benchmark::State& state) {
  Log::SetStderr(false);
  std::string dir = (std::filesystem::temp_directory_path() / "khela-bench-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so `dir` holds the real path afterwards.
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  {
    // The inner scope ends the store's life before its folder is removed.
    SaveStore store(dir);
    // Eight other entries, so the store holds more than the one value being changed.
    for (int i = 0; i < 8; ++i) store.SetString("Key" + std::to_string(i), std::string(40, 'x'));
    int coins = 0;
    for (auto _ : state) store.SetInt("Coins", ++coins);  // a new value each time: a real write
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveStoreSetInt)->Unit(benchmark::kMicrosecond);

void BM_MixBlock(benchmark::State& state) {
  AudioMixer mixer;
  auto clip = std::make_shared<const AudioClip>(AudioClip::Tone("t", 440, 2.0, 0.2f));
  // All voices share the one clip, so the argument varies the number of voices and not the sample
  // data.
  for (int i = 0; i < state.range(0); ++i) mixer.Start(clip, 0.5f, true);
  // 512 frames of 2 channels, 1,024 floats, reused for each block so that no allocation is timed.
  std::vector<float> out(2 * 512);
  for (auto _ : state) {
    mixer.Mix(out.data(), 512, 2);
    benchmark::DoNotOptimize(out.data());
  }
  // An item is a frame: 10 blocks count as 5,120.
  state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_MixBlock)->Arg(1)->Arg(8);

// The pixels depend only on their position, so every run codes the same picture. At (20, 30) the
// blue value is 600 & 255 = 88.
Image Picture(int side) {
  Image img(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) img.SetPixel(x, y, Color::RGB8(x & 255, y & 255, (x * y) & 255));
  return img;
}

void BM_PngEncode(benchmark::State& state) {
  Image img = Picture(256);
  for (auto _ : state) benchmark::DoNotOptimize(EncodePng(img));
}
BENCHMARK(BM_PngEncode)->Unit(benchmark::kMicrosecond);

void BM_PngDecode(benchmark::State& state) {
  // Encoded once outside the loop, so only decoding is timed.
  std::vector<uint8_t> png = EncodePng(Picture(256));
  for (auto _ : state) benchmark::DoNotOptimize(DecodePng(png));
}
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace khela

BENCHMARK_MAIN();
