// khela-board-motion OUT_DIR [en|bn] [--frames]: paints the board's animated moments as
// strips of frames on the engine's fixed clock (60 frames a second), each strip one PNG
// of frames side by side, left to right:
//   board-roll.png     a tap on Blue's die: the plate saying "Tap to roll", the die
//                      hopping and tumbling for its second, landing on its face
//   board-capture.png  a throw of three plays Blue's pawn onto a Green one, which walks
//                      back to its yard
// Needs no display and no server: two people on one device, the positions set up by hand.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "board/token.h"
#include "board/token_manager.h"
#include "match/dice.h"
#include "match/dice_manager.h"
#include "match/game_master.h"
#include "match/match_starter.h"
#include "platform/engine/camera.h"
#include "platform/engine/draw_list.h"
#include "platform/engine/engine.h"
#include "platform/lang/language.h"
#include "platform/media/image.h"
#include "platform/media/png.h"
#include "platform/sdl/offscreen.h"
#include "scenes/board_scene.h"
#include "scenes/scenes.h"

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
            const Color c = frames[f].GetPixel(x * kShrink + dx, y * kShrink + dy);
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

struct Board {
  Engine engine;
  TokenManager* tokens = nullptr;
  DiceManager* dice = nullptr;
  MatchStarter* starter = nullptr;

  Board(const EngineOptions& o, const std::string& language, bool startTurns) : engine(o) {
    RegisterScenes(engine);
    engine.Get<Language>().Use(language == "bn" ? LanguageId::Bangla : LanguageId::English);
    GameMaster::Ensure(engine).SetBoardMode(BoardMode::TwoHumans);
    engine.LoadSceneNow(kBoardSceneIndex);
    tokens = engine.FindComponent<TokenManager>();
    dice = engine.FindComponent<DiceManager>();
    starter = engine.FindComponent<MatchStarter>();
    if (starter && !startTurns) {
      starter->SetEnabled(false);
      starter->CreateTokens();
    }
    engine.Tick(kFrame);
  }
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < seconds / kFrame && !done(); ++i) engine.Tick(kFrame);
    return done();
  }
  // Takes `count` pictures `every` seconds apart, the first at once.
  std::vector<Image> Capture(OffscreenPainter& painter, int count, double every) {
    std::vector<Image> shots;
    for (int k = 0; k < count; ++k) {
      if (k > 0)
        for (int i = 0; i < static_cast<int>(every / kFrame + 0.5); ++i) engine.Tick(kFrame);
      DrawList list;
      engine.Render(list);
      shots.push_back(painter.Paint(list));
    }
    return shots;
  }
};

int Run(const std::filesystem::path& outDir, const std::string& language, bool frames) {
  std::string error;
  auto painter = OffscreenPainter::Create(kWidth, kHeight, error);
  if (!painter) {
    std::fprintf(stderr, "khela-board-motion: %s\n", error.c_str());
    return 1;
  }
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "khela-board-motion-data";
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  EngineOptions o;
  o.screenSize = {kWidth, kHeight};
  o.dataDir = data.string();
  o.seed = 7;
  std::vector<std::pair<std::string, std::vector<Image>>> strips;
  {
    // The roll: Blue's die waits with "Tap to roll", then the tap and the tumble.
    Board b(o, language, true);
    const auto open = [&] {
      Dice* d = b.dice ? b.dice->GetCurrentActiveDice() : nullptr;
      return d && b.dice->activeDice == Token::TokenType::Blue && d->gameObject().activeInHierarchy() &&
             d->enableUserInteraction && !d->rolling;
    };
    if (!b.RunUntil(open, 10)) {
      std::fprintf(stderr, "khela-board-motion: Blue's die never opened\n");
      return 1;
    }
    for (int i = 0; i < 20; ++i) b.engine.Tick(kFrame);
    std::vector<Image> shots = b.Capture(*painter, 1, 0);
    const Vec2 at = b.engine.mainCamera()->WorldToScreen(b.dice->GetCurrentActiveDice()->transform().position());
    b.engine.input().FeedPointerPress(at);
    b.engine.Tick(kFrame);
    b.engine.input().FeedPointerRelease(at);
    for (Image& shot : b.Capture(*painter, 7, 0.18)) shots.push_back(std::move(shot));
    strips.emplace_back("board-roll", std::move(shots));
  }
  {
    // The capture: Green one square past its start, Blue three hops short of it.
    Board b(o, language, false);
    auto tokensOf = [&](Token::TokenType t) { return b.tokens->GetTokensOfType(t); };
    auto place = [&](Token& t, int index) {
      t.Unlock();
      b.RunUntil([&] { return t.State() == Token::TokenState::Idle; }, 5);
      if (index > 0 && t.MoveToken(index)) b.RunUntil([&] { return !b.tokens->AnyAnimatingToken(); }, 30);
    };
    Token& green = *tokensOf(Token::TokenType::Green)[0];
    Token& blue = *tokensOf(Token::TokenType::Blue)[0];
    place(green, 1);
    place(blue, 24);
    // Blue's turn: a throw of three plays its lone pawn out at once, onto Green's.
    b.starter->StartTurns();
    Dice* die = nullptr;
    const bool opened = b.RunUntil([&] {
      die = b.dice ? b.dice->GetCurrentActiveDice() : nullptr;
      return die && b.dice->activeDice == Token::TokenType::Blue && die->gameObject().activeInHierarchy() &&
             die->enableUserInteraction && !die->rolling;
    }, 10);
    if (!opened) {
      std::fprintf(stderr, "khela-board-motion: Blue's die never opened for the capture\n");
      return 1;
    }
    die->StartRoutine(die->RollDice(3));
    b.RunUntil([&] { return blue.State() == Token::TokenState::MovingForward; }, 3);
    strips.emplace_back("board-capture", b.Capture(*painter, 10, 0.22));
  }
  std::filesystem::create_directories(outDir);
  int rc = 0;
  for (const auto& [name, shots] : strips) {
    // --frames: every frame full size as well, to be looked at one by one.
    if (frames)
      for (size_t k = 0; k < shots.size(); ++k) Write(shots[k], outDir / (name + "-" + std::to_string(k) + ".png"));
    if (!Write(Strip(shots), outDir / (name + ".png"))) rc = 1;
  }
  std::filesystem::remove_all(data);
  return rc;
}

}  // namespace
}  // namespace khela

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: khela-board-motion OUT_DIR [en|bn] [--frames]\n");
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
