// khela-wheel-motion OUT_DIR [en|bn] [--frames]: paints the reward wheel's landing and the won coins'
// flight to the balance as strips of frames on the engine's fixed clock (60 frames a
// second), each strip one PNG of frames side by side, left to right:
//   wheel-landing.png  the last second of a spin to sector 3, the flapper ticking, the
//                      wheel coming to rest and its lights flashing
//   coin-flight.png    the prize's coins flying to the balance, "+20" popping up and the
//                      balance counting from 50 to 70
// Needs no display and no server: the spin is the wheel's own animation of a draw.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ads/ad_spinner.h"
#include "platform/engine/draw_list.h"
#include "platform/engine/engine.h"
#include "platform/lang/language.h"
#include "platform/media/image.h"
#include "platform/media/png.h"
#include "platform/sdl/offscreen.h"
#include "scenes/coin_arrival.h"
#include "scenes/main_menu_scene.h"
#include "scenes/reward_screens.h"
#include "scenes/scenes.h"
#include "wallet/private_data.h"

namespace khela {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kWidth = 540, kHeight = 960, kShrink = 2;

// Frames side by side, each shrunk by kShrink (box filter).
Image Strip(const std::vector<Image>& frames) {
  const int w = kWidth / kShrink, h = kHeight / kShrink;
  Image strip(w * static_cast<int>(frames.size()), h, Color::Black());
  for (size_t f = 0; f < frames.size(); ++f)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float r = 0, g = 0, b = 0;
        for (int dy = 0; dy < kShrink; ++dy)
          for (int dx = 0; dx < kShrink; ++dx) {
            Color c = frames[f].GetPixel(x * kShrink + dx, y * kShrink + dy);
            r += c.r, g += c.g, b += c.b;
          }
        const float n = kShrink * kShrink;
        strip.SetPixel(static_cast<int>(f) * w + x, y, Color(r / n, g / n, b / n, 1));
      }
  return strip;
}

bool Write(const Image& image, const std::filesystem::path& file) {
  const std::vector<uint8_t> png = EncodePng(image);
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  std::printf("%s\n", file.string().c_str());
  return static_cast<bool>(out);
}

int Run(const std::filesystem::path& outDir, const std::string& language, bool frames) {
  std::string error;
  auto painter = OffscreenPainter::Create(kWidth, kHeight, error);
  if (!painter) {
    std::fprintf(stderr, "khela-wheel-motion: %s\n", error.c_str());
    return 1;
  }
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "khela-wheel-motion-data";
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  int rc = 0;
  {
    EngineOptions o;
    o.screenSize = {kWidth, kHeight};
    o.dataDir = data.string();
    Engine engine(o);
    RegisterScenes(engine);
    engine.Get<Language>().Use(language == "bn" ? LanguageId::Bangla : LanguageId::English);
    engine.LoadSceneNow(kMainMenuSceneIndex);
    engine.Tick(kFrame);
    PrivateData* balance = PrivateData::Instance(engine);
    RewardScreens* screens = engine.FindComponent<RewardScreens>();
    if (!balance || !screens || !screens->spinner) {
      std::fprintf(stderr, "khela-wheel-motion: the menu has no balance or reward wheel\n");
      return 1;
    }
    balance->SetCoin(50);
    screens->OpenRewardWheel();
    AdSpinner& spinner = *screens->spinner;
    spinner.SetPrizes({5, 10, 2, 20, 1, 15, 3, 50});
    for (int i = 0; i < 30; ++i) engine.Tick(kFrame);
    // The server drew sector 3 (20 coins) and two turns, and booked the prize at once:
    // the balance label holds 50 until the wheel lands.
    spinner.OnSpinStart.Raise();
    balance->SetCoin(70);
    spinner.StartRoutine(spinner.OtherSpinTheWheel(2, AdSpinner::TargetAngle(2, 3, 8), 20));
    auto capture = [&](double from, double to, int frames, double& clock) {
      std::vector<Image> shots;
      for (int k = 0; k < frames; ++k) {
        const double at = from + (to - from) * k / (frames - 1);
        while (clock + 1e-9 < at) {
          engine.Tick(kFrame);
          clock += kFrame;
        }
        DrawList list;
        engine.Render(list);
        shots.push_back(painter->Paint(list));
      }
      return shots;
    };
    double clock = 0;
    std::vector<Image> landing = capture(1.2, 2.3, 8, clock);
    std::vector<Image> flight = capture(2.05, 3.5, 8, clock);
    std::filesystem::create_directories(outDir);
    // --frames: every frame full size as well, to be looked at one by one.
    if (frames)
      for (size_t k = 0; k < landing.size(); ++k) {
        Write(landing[k], outDir / ("wheel-landing-" + std::to_string(k) + ".png"));
        Write(flight[k], outDir / ("coin-flight-" + std::to_string(k) + ".png"));
      }
    if (!Write(Strip(landing), outDir / "wheel-landing.png") || !Write(Strip(flight), outDir / "coin-flight.png"))
      rc = 1;
  }
  std::filesystem::remove_all(data);
  return rc;
}

}  // namespace
}  // namespace khela

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: khela-wheel-motion OUT_DIR [en|bn] [--frames]\n");
    return 2;
  }
  std::string language = "en";
  bool frames = false;
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "--frames") frames = true;
    else language = argv[i];
  }
  return khela::Run(argv[1], language, frames);
}
