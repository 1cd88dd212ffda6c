// The board entries' match set-up, worked by taps: players and colour chosen on the
// panel reach GameMaster and the board opens.
#include <gtest/gtest.h>

#include "match/game_master.h"
#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/board_scene.h"
#include "scenes/board_setup_panel.h"

namespace khela {
namespace {

// Taps through the match set-up panel in an engine with two small scenes: a menu holding the
// panel, and a bare board with one marker object. Choices made on the panel are followed through
// the play button to the loaded board and to that engine's GameMaster, whose colours and players
// must match seat by seat. The panel has to be opened and a frame run before its buttons are
// tapped.
constexpr double kFrame = 1.0 / 60.0;
using T = Token::TokenType;
using P = Token::TokenPlayer;

struct Menu {
  Engine engine;
  // Null until the menu scene's build callback runs inside LoadSceneNow. That callback captures
  // this, so a Menu has to stay where it was built.
  BoardSetup* setup = nullptr;
  Menu() {
    engine.RegisterScene(1, "Menu", [this](Engine& e) {
      GameObject& canvas = e.CreateObject("Canvas");
      canvas.AddComponent<Canvas>();
      RectTransform::Of(canvas);
      setup = &BuildBoardSetupPanel(e, canvas);
    });
    engine.RegisterScene(kBoardSceneIndex, "Board", [](Engine& e) { e.CreateObject("BoardRoot"); });
    engine.LoadSceneNow(1);
    engine.Tick(kFrame);
  }
  // Press and release are fed in separate frames, so the engine sees the button go down and then
  // up.
  void Tap(const std::string& name) {
    GameObject* o = engine.Find(name);
    ASSERT_NE(o, nullptr) << name;
    const Vec2 at = RectTransform::Of(*o).ScreenCenter();
    engine.input().FeedPointerPress(at);
    engine.Tick(kFrame);
    engine.input().FeedPointerRelease(at);
    engine.Tick(kFrame);
  }
};

TEST(BoardSetupTest, TheChosenPlayersAndColourReachTheBoard) {
  // Seats follow the cycle red, green, yellow, blue from the chosen colour. Four players starting
  // at red take it in that order; with two, the opponent sits two steps on, so yellow meets red.
  // With no taps it is two players and blue.
  struct Case {
    bool computer;
    std::vector<std::string> taps;
    std::vector<T> colours;
    std::vector<P> players;
  } cases[] = {
      {true, {}, {T::Blue, T::Green}, {P::Human, P::Computer}},
      {true, {"FourPlayers", "RedColour"}, {T::Red, T::Green, T::Yellow, T::Blue},
       {P::Human, P::Computer, P::Computer, P::Computer}},
      {false, {"YellowColour"}, {T::Yellow, T::Red}, {P::Human, P::Human}},
      // Changed minds: the last choice of each row counts.
      {false, {"FourPlayers", "GreenColour", "TwoPlayers", "BlueColour", "GreenColour"}, {T::Green, T::Blue},
       {P::Human, P::Human}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taps.empty() ? "defaults" : c.taps.back());
    // A new engine for each case, so no choice carries over.
    Menu m;
    EXPECT_FALSE(m.setup->gameObject().activeSelf());
    m.setup->Open(c.computer);
    m.engine.Tick(kFrame);
    EXPECT_EQ(m.engine.Find("Canvas/BoardSetup/Card/SetupTitle")->GetComponent<Text>()->text,
              c.computer ? BoardSetup::kComputerTitle : BoardSetup::kDeviceTitle);
    for (const std::string& tap : c.taps) m.Tap("Canvas/BoardSetup/Card/" + tap);
    m.Tap("Canvas/BoardSetup/Card/BoardSetupPlay");
    ASSERT_NE(m.engine.Find("BoardRoot"), nullptr) << "the board opened";
    GameMaster* gm = GameMaster::instance(m.engine);
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(gm->PlaysChosenColours());
    EXPECT_EQ(gm->SelectedTokens(), c.colours);
    EXPECT_EQ(gm->SelectedTokenPlayers(), c.players);
  }
}

TEST(BoardSetupTest, BackClosesThePanelAndKeepsTheMenu) {
  Menu m;
  m.setup->Open(true);
  m.engine.Tick(kFrame);
  m.Tap("Canvas/BoardSetup/Card/FourPlayers");
  m.Tap("Canvas/BoardSetup/Card/BoardSetupBack");
  EXPECT_FALSE(m.setup->gameObject().activeSelf());
  EXPECT_EQ(m.engine.activeScene().index, 1);
  // Either outcome shows the tapped choice was dropped: no GameMaster yet, or one without chosen
  // colours.
  EXPECT_TRUE(!GameMaster::instance(m.engine) || !GameMaster::instance(m.engine)->PlaysChosenColours());
}

}  // namespace
}  // namespace khela
