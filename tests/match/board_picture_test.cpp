// The board as the window paints it (software renderer, in memory): a square holding
// six tokens, the board mid-match, the in-game menu and the result panel. Each picture
// is also written next to the test (board_crowded.png, board_mid_match.png,
// board_menu.png, board_result.png, and the set-up panel's board_setup.png) to be
// looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "board_match.h"
#include "platform/engine/draw_list.h"
#include "platform/media/image.h"
#include "platform/media/png.h"
#include "platform/sdl/offscreen.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/theme.h"
#include "platform/ui/contrast.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/image_widget.h"
#include "scenes/board_plates.h"
#include "scenes/board_table.h"
#include "scenes/board_setup_panel.h"
#include "scenes/choice_chip.h"
#include "scenes/board_theme.h"

namespace khela::test {
namespace {

using T = Token::TokenType;

Image Picture(BoardMatch& m, const char* file) {
  std::string error;
  auto painter = OffscreenPainter::Create(static_cast<int>(m.engine.screenSize().x),
                                          static_cast<int>(m.engine.screenSize().y), error);
  EXPECT_TRUE(painter) << error;
  if (!painter) return {};
  DrawList list;
  m.engine.Render(list);
  Image img = painter->Paint(list);
  const std::vector<uint8_t> png = EncodePng(img);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  return img;
}

bool Near(Color a, Color b, float tol = 0.06f) {
  return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
}

TEST(BoardPictureTest, SixTokensOnOneSquareEachShowTheirColour) {
  BoardMatch m(BoardMode::TwoHumans, 7, /*startTurns=*/false);
  for (int i = 0; i < 4; ++i) m.Place(m.Blue(i), 0);
  for (int i = 0; i < 2; ++i) m.Place(m.Green(i), 26);  // Blue's start, along Green's path
  m.engine.Tick(kStep);
  const Image img = Picture(m, "board_crowded.png");
  ASSERT_GT(img.width(), 0);
  for (Token* t : m.Blue(0).CurrentSquare()->Tokens()) {
    // The pawn's head: its light tone, at its place on the square.
    const float s = t->transform().localScale().x;
    const Vec2 head = m.engine.mainCamera()->WorldToScreen(t->transform().position() + Vec2{0, 0.16f * s});
    const Color got = img.GetPixel(static_cast<int>(head.x), static_cast<int>(head.y));
    EXPECT_TRUE(Near(got, board_theme::kLight[static_cast<int>(t->Type())]))
        << t->gameObject().name() << " at " << head.x << "," << head.y << " shows " << got.r << " " << got.g << " "
        << got.b;
  }
}

TEST(BoardPictureTest, MidMatchTheBannerIsClearAndTheResultPanelNamesTheWinner) {
  BoardMatch m(BoardMode::ComputerVsComputer, 1);
  for (int i = 0; i < 60 * 20; ++i) m.engine.Tick(kStep);
  // Mid-throw: the die tumbles and the thrower's base is lit.
  ASSERT_TRUE(m.RunUntil([&] { return m.dice->GetCurrentActiveDice()->rolling; }, 10));
  for (int i = 0; i < 20; ++i) m.engine.Tick(kStep);
  ASSERT_FALSE(m.result->Over());
  const Image mid = Picture(m, "board_mid_match.png");
  ASSERT_GT(mid.width(), 0);
  // Every side of the thrower's base glows; the other base's sides keep its colour.
  for (T colour : {T::Blue, T::Green}) {
    const bool lit = colour == m.turns->GetCurrentTokenType();
    const Vec2 centre = colour == T::Blue ? Vec2{-4.5f, -4.5f} : Vec2{4.5f, 4.5f};
    for (Vec2 side : {Vec2{0, 2.81f}, Vec2{0, -2.81f}, Vec2{-2.81f, 0}, Vec2{2.81f, 0}}) {
      const Vec2 at = m.engine.mainCamera()->WorldToScreen(centre + side);
      const Color got = mid.GetPixel(static_cast<int>(at.x), static_cast<int>(at.y));
      EXPECT_EQ(got.r > 0.6f && got.g > 0.6f, lit) << TokenTypeName(colour) << " side " << side.x << "," << side.y
                                                    << ": " << got.r << " " << got.g << " " << got.b;
    }
  }
  // Nothing covers the banner: its text paints white inside its dark bar.
  const Rect banner = RectTransform::Of(*m.engine.Find("Canvas/turnLabel")).ScreenRect();
  int white = 0;
  for (int y = static_cast<int>(banner.min.y); y < static_cast<int>(banner.Max().y); ++y)
    for (int x = static_cast<int>(banner.min.x); x < static_cast<int>(banner.Max().x); ++x)
      white += Near(mid.GetPixel(x, y), Color::White(), 0.1f);
  EXPECT_GT(white, 200) << "banner text";

  for (int i = 0; i < 60 * 60 * 60 && !m.result->Over(); ++i) m.engine.Tick(kStep);
  ASSERT_TRUE(m.result->Over());
  for (int i = 0; i < 30; ++i) m.engine.Tick(kStep);  // the panel has eased in
  const Image end = Picture(m, "board_result.png");
  const Rect ribbon = RectTransform::Of(*m.engine.Find("Canvas/ResultPanel/Card/Ribbon")).ScreenRect();
  // Left of the title, half way down (the card's corners are rounded).
  const Color got = end.GetPixel(static_cast<int>(ribbon.min.x + 20), static_cast<int>(ribbon.Center().y));
  EXPECT_TRUE(Near(got, board_theme::kColours[static_cast<int>(m.result->Winner())]))
      << got.r << " " << got.g << " " << got.b;
}

TEST(BoardPictureTest, TheEndGameQuestionShowsItsTwoAnswersOverTheBoard) {
  BoardMatch m(BoardMode::TwoHumans);
  m.Click("CanvasAll/Back");
  for (int i = 0; i < 30; ++i) m.engine.Tick(kStep);  // the question has eased in
  const Image img = Picture(m, "board_menu.png");
  ASSERT_GT(img.width(), 0);
  // Ending is the destructive answer (red), playing on the main one (gold).
  // (The buttons' fills are gradients: the test reads the hue, not the exact tone.)
  auto red = [](Color c) { return c.r > 0.6f && c.g < 0.35f && c.b < 0.35f; };
  auto gold = [](Color c) { return c.r > 0.85f && c.g > 0.6f && c.g < 0.9f && c.b < 0.45f; };
  const struct { const char* path; bool (*looks)(Color); } answers[] = {{"Canvas/QuestionDialog/Yes", +red},
                                                                        {"Canvas/QuestionDialog/No", +gold}};
  for (const auto& a : answers) {
    const Rect r = RectTransform::Of(*m.engine.Find(a.path)).ScreenRect();
    const Color edge = img.GetPixel(static_cast<int>(r.min.x + 14), static_cast<int>(r.Center().y));
    EXPECT_TRUE(a.looks(edge)) << a.path << ": " << edge.r << " " << edge.g << " " << edge.b;
  }
}

TEST(BoardPictureTest, TheSetUpPanelShowsBothChoicesWithTheChosenOnesMarked) {
  Engine e;
  BoardSetup* setup = nullptr;
  e.RegisterScene(1, "Menu", [&setup](Engine& en) {
    GameObject& canvas = en.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    RectTransform::Of(canvas);
    setup = &BuildBoardSetupPanel(en, canvas);
  });
  e.LoadSceneNow(1);
  setup->Open(true);
  for (int i = 0; i < 30; ++i) e.Tick(kStep);  // the panel has eased in
  std::string error;
  auto painter = OffscreenPainter::Create(static_cast<int>(e.screenSize().x), static_cast<int>(e.screenSize().y), error);
  ASSERT_TRUE(painter) << error;
  DrawList list;
  e.Render(list);
  const Image img = painter->Paint(list);
  const std::vector<uint8_t> png = EncodePng(img);
  std::ofstream("board_setup.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  // Each colour's choice shows its colour in its swatch; the chosen chips (two players,
  // Blue) are filled in gold and the others in the sunken cream.
  const char* names[4] = {"BlueColour", "RedColour", "GreenColour", "YellowColour"};
  auto at = [&](const std::string& path) { return RectTransform::Of(*e.Find("Canvas/BoardSetup/Card/" + path)).ScreenRect(); };
  auto pixel = [&](Vec2 p) { return img.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y)); };
  for (int k = 0; k < 4; ++k) {
    const Color swatch = pixel(at(std::string(names[k]) + "/SwatchRing/Swatch").Center());
    EXPECT_TRUE(Near(swatch, board_theme::kColours[k])) << names[k] << ": " << swatch.r << " " << swatch.g << " " << swatch.b;
  }
  struct Chip { const char* name; bool chosen; } chips[] = {{"TwoPlayers", true}, {"FourPlayers", false},
                                                            {"BlueColour", true}, {"YellowColour", false}};
  for (const Chip& c : chips) {
    const Rect r = at(c.name);
    // Right of the caption, half way down: the chip's own fill (its top is lighter).
    const Color fill = pixel({r.Max().x - 30, r.Center().y});
    EXPECT_TRUE(Near(fill, ui_kit::ChipLook::Fill(c.chosen), 0.16f)) << c.name << ": " << fill.r << " " << fill.g << " " << fill.b;
  }
}

// Every chip, chosen or not, keeps its caption readable: the caption's ink against the
// chip's fill at least 4.5:1 (relative luminance), and the chip a touch target tall.
TEST(BoardPictureTest, TheSetUpChipsCaptionsReadInBothStatesAndTheChipsAreTouchTargets) {
  using contrast::Ratio;
  Engine e;
  BoardSetup* setup = nullptr;
  e.RegisterScene(1, "Menu", [&setup](Engine& en) {
    GameObject& canvas = en.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    RectTransform::Of(canvas);
    setup = &BuildBoardSetupPanel(en, canvas);
  });
  e.LoadSceneNow(1);
  setup->Open(false);
  e.Tick(kStep);
  int chips = 0;
  for (ui_kit::ChipLook* look : e.FindComponents<ui_kit::ChipLook>()) {
    ++chips;
    for (bool on : {true, false}) {
      look->toggle->SetIsOnWithoutNotify(on);
      look->Apply();
      const Color fill = look->toggle->colors.normal;
      EXPECT_GE(Ratio(look->caption->color, fill), contrast::kReadableContrast) << look->caption->text << (on ? " chosen" : " not chosen");
    }
    EXPECT_GE(RectTransform::Of(look->gameObject()).rect().size.y, theme::kMinTouch) << look->caption->text;
  }
  EXPECT_EQ(chips, 6) << "two counts and four colours";
}


// The board's words read on what they are painted on, at least 4.5:1, through a match of
// four computers (every colour's turn on the banner, every plate) and on the result
// ribbon of each winner; the plates' backs are measured over the felt's lightest green.
TEST(BoardPictureTest, TheBannerPlatesAndResultWordsReadOnTheirFills) {
  using contrast::Ratio;
  BoardMatch m([](GameMaster& gm) { gm.SetLocalMatch(4, T::Blue, true); }, 5);
  for (TokenManager* tm : m.engine.FindComponents<TokenManager>())
    for (T colour : {T::Blue, T::Red, T::Green, T::Yellow})
      for (Token* t : tm->GetTokensOfType(colour)) t->SetPlayer(Token::TokenPlayer::Computer);
  Text* label = m.engine.Find("Canvas/turnLabel")->GetComponent<Text>();
  ImageWidget* bar = m.engine.Find("Canvas/TurnBar")->GetComponent<ImageWidget>();
  const Color plateBack = [] {
    const Color p = board_theme::kPlate, felt = theme::kBackdropTop;
    return Color(felt.r + (p.r - felt.r) * p.a, felt.g + (p.g - felt.g) * p.a, felt.b + (p.b - felt.b) * p.a, 1);
  }();
  std::set<T> bannerColours;
  int platesSeen = 0;
  for (int i = 0; i < 60 * 40; ++i) {
    m.engine.Tick(kStep);
    if (i % 15) continue;
    bannerColours.insert(m.turns->GetCurrentTokenType());
    ASSERT_GE(Ratio(label->color, bar->color), contrast::kReadableContrast)
        << "banner in " << TokenTypeName(m.turns->GetCurrentTokenType());
    for (PlayerPlate* plate : m.engine.FindComponents<PlayerPlate>()) {
      if (!plate->words->activeSelf()) continue;
      ++platesSeen;
      for (Text* t : {plate->name, plate->detail, plate->tap})
        ASSERT_GE(Ratio(t->color.WithAlpha(1), plateBack), contrast::kReadableContrast) << t->gameObject().name();
    }
  }
  EXPECT_EQ(bannerColours.size(), 4u) << "every colour had the banner";
  EXPECT_GT(platesSeen, 0);
  Text* resultText = m.result->resultText;
  ASSERT_NE(resultText, nullptr);
  ImageWidget* ribbon = resultText->transform().parent()->gameObject().GetComponent<ImageWidget>();
  ASSERT_NE(ribbon, nullptr);
  for (T winner : {T::Blue, T::Red, T::Green, T::Yellow}) {
    m.result->onMatchOver.Raise(winner, 30);
    EXPECT_GE(Ratio(resultText->color, ribbon->color), contrast::kReadableContrast) << TokenTypeName(winner);
  }
}


// The board seen from either side (the room's second player sees it turned round): the
// frame's bevel is lit at the top of the screen and in shade at the bottom, and the
// frame's shadow falls below it, both ways.
TEST(BoardPictureTest, TheFramesLightStaysAtTheTopOfTheScreenWhenTheBoardIsTurned) {
  for (float turn : {0.0f, 180.0f}) {
    SCOPED_TRACE(turn);
    BoardMatch m(BoardMode::TwoHumans);
    m.engine.mainCamera()->transform().SetRotation(turn);
    m.engine.Tick(kStep);
    const Image img = Picture(m, turn == 0 ? "board_upright.png" : "board_turned.png");
    ASSERT_GT(img.width(), 0);
    Camera& cam = *m.engine.mainCamera();
    // Half way across the bevel, above and below the field, in screen terms.
    const float mid = (board_table::kFrameHalf + board_table::kFieldHalf) / 2;
    const Vec2 top = cam.WorldToScreen(turn == 0 ? Vec2{0, mid} : Vec2{0, -mid});
    const Vec2 bottom = cam.WorldToScreen(turn == 0 ? Vec2{0, -mid} : Vec2{0, mid});
    const Color lit = img.GetPixel(static_cast<int>(top.x), static_cast<int>(top.y));
    const Color shade = img.GetPixel(static_cast<int>(bottom.x), static_cast<int>(bottom.y));
    EXPECT_TRUE(Near(lit, board_theme::kWoodLight)) << lit.r << " " << lit.g << " " << lit.b;
    EXPECT_TRUE(Near(shade, board_theme::kWoodDark)) << shade.r << " " << shade.g << " " << shade.b;
  }
}

}  // namespace
}  // namespace khela::test
