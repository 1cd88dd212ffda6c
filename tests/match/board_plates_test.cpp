// The plates beside the yards: who each names, which plate glows, when one invites this
// device's player to throw, and where they stand whichever way the board is seen.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "accounts/player_records.h"
#include "board/board_turn.h"
#include "board/match_room.h"
#include "board_match.h"
#include "platform/media/image.h"
#include "platform/media/sprite_renderer.h"
#include "platform/storage/save_store.h"
#include "platform/ui/contrast.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme.h"
#include "platform/ui/text.h"
#include "scenes/balance_display.h"
#include "scenes/board_plates.h"
#include "shell/all_canvas.h"
#include "wallet/private_data.h"

namespace khela::test {
namespace {

using T = Token::TokenType;

struct RoomOf : MatchRoom {
  int actor = 1;
  bool InRoom() const override { return true; }
  int LocalActorNumber() const override { return actor; }
  void SendRoll(int) override {}
  void SendToken(float, float) override {}
};

PlayerPlate& PlateOf(BoardMatch& m, T colour) {
  for (PlayerPlate* p : m.engine.FindComponents<PlayerPlate>(true))
    if (p->colour == colour) return *p;
  ADD_FAILURE() << "no plate for " << TokenTypeName(colour);
  return *m.engine.FindComponents<PlayerPlate>(true).front();
}

TEST(PlayerPlateTest, OnlyPlayingColoursHavePlatesEachNamingItsPlayer) {
  struct Case {
    BoardMode mode;
    const char* blue;
    const char* green;
  } cases[] = {{BoardMode::HumanVsComputer, PlayerPlate::kYou, PlayerPlate::kComputer},
               {BoardMode::TwoHumans, "Blue", "Green"},
               {BoardMode::ComputerVsComputer, PlayerPlate::kComputer, PlayerPlate::kComputer}};
  for (const Case& c : cases) {
    SCOPED_TRACE(BoardModeName(c.mode));
    BoardMatch m(c.mode);
    m.engine.Tick(kStep);
    EXPECT_EQ(PlateOf(m, T::Blue).name->text, c.blue);
    EXPECT_EQ(PlateOf(m, T::Green).name->text, c.green);
    for (T colour : {T::Blue, T::Green}) EXPECT_TRUE(PlateOf(m, colour).words->activeSelf());
    for (T colour : {T::Red, T::Yellow}) {
      EXPECT_FALSE(PlateOf(m, colour).words->activeSelf()) << TokenTypeName(colour);
      EXPECT_FALSE(PlateOf(m, colour).art->activeSelf()) << TokenTypeName(colour);
    }
  }
}

// Through a few turns against the computer: exactly the current colour's plate glows,
// and "Tap to roll" shows on Blue's plate exactly while its die waits for the tap.
TEST(PlayerPlateTest, TheTurnsPlateGlowsAndOnlyAnOpenDieOfThisDevicesPlayerInvitesTheThrow) {
  BoardMatch m(BoardMode::HumanVsComputer, 3);
  PlayerPlate& blue = PlateOf(m, T::Blue);
  PlayerPlate& green = PlateOf(m, T::Green);
  int invited = 0, greenTurns = 0;
  for (int throws = 0; throws < 4;) {
    m.engine.Tick(kStep);
    const bool started = m.turns->TurnCount() > 0;
    for (PlayerPlate* p : {&blue, &green})
      ASSERT_EQ(p->glow->enabled(), started && m.turns->GetCurrentTokenType() == p->colour) << TokenTypeName(p->colour);
    ASSERT_EQ(blue.tap->enabled(), m.DieOpen(T::Blue) && m.engine.Get<BoardTurn>().canTurn);
    ASSERT_FALSE(green.tap->enabled()) << "the computer's die invites nobody";
    greenTurns += m.turns->GetCurrentTokenType() == T::Green;
    if (m.DieOpen(T::Blue) && blue.tap->enabled()) {
      ++invited;
      m.TapWorld(m.dice->GetCurrentActiveDice()->transform().position());
      m.engine.Tick(kStep);
      EXPECT_FALSE(blue.tap->enabled()) << "no invitation while the die rolls";
      ++throws;
      // A choice of tokens: take the first offered.
      m.RunUntil([&] { return !m.Offered(T::Blue).empty() || !m.DieOpen(T::Blue); }, 3);
      if (!m.Offered(T::Blue).empty()) m.TapToken(*m.Offered(T::Blue).front());
    }
    ASSERT_LT(m.engine.time().time, 300) << "the match stalled";
  }
  EXPECT_EQ(invited, 4);
  EXPECT_GT(greenTurns, 0);
}

// In a room the device's own colour is actor 1's Blue or actor 2's Green; the other is
// the opponent's, whose die never invites here. The plates shown under the board sit in
// the lower, roomier band, whichever way the camera is turned.
TEST(PlayerPlateTest, InARoomTheOwnColourIsTheActorsAndThePlatesFollowTheTurnedBoard) {
  for (int actor : {1, 2}) {
    SCOPED_TRACE(actor);
    BoardMatch m(BoardMode::TwoHumans);
    for (int i = 0; i < 30; ++i) m.engine.Tick(kStep);  // the pawns are out and started
    auto room = std::make_shared<RoomOf>();
    room->actor = actor;
    m.engine.Get<RoomLink>().room = room;
    for (int i = 0; i < 3; ++i) m.engine.Tick(kStep);
    const T mine = actor == 1 ? T::Blue : T::Green, theirs = actor == 1 ? T::Green : T::Blue;
    EXPECT_EQ(PlateOf(m, mine).name->text, PlayerPlate::kYou);
    EXPECT_EQ(PlateOf(m, theirs).name->text, PlayerPlate::kOpponent);
    ASSERT_TRUE(m.RunUntil([&] { return m.DieOpen(T::Blue); }));
    m.engine.Tick(kStep);
    EXPECT_EQ(PlateOf(m, T::Blue).tap->enabled(), actor == 1);
    // The seat became known after the pawns were made: they still stand upright on the
    // screen, turned as the camera is.
    for (T colour : {T::Blue, T::Green})
      for (Token* t : m.tokens->GetTokensOfType(colour))
        EXPECT_FLOAT_EQ(std::fmod(t->transform().rotation() + 360.0f, 360.0f), actor == 2 ? 180.0f : 0.0f)
            << t->gameObject().name();
    // The own colour's plate shows under the board, the other's over it, and the lower
    // one stands further from the board's middle on the screen.
    Camera& cam = *m.engine.mainCamera();
    const Vec2 centre = cam.WorldToScreen({0, 0});
    const Vec2 low = cam.WorldToScreen(m.dice->placeHolders[static_cast<int>(mine)]->transform().position());
    const Vec2 high = cam.WorldToScreen(m.dice->placeHolders[static_cast<int>(theirs)]->transform().position());
    EXPECT_GT(low.y, centre.y) << "own plate below the board";
    EXPECT_LT(high.y, centre.y) << "the opponent's above it";
    EXPECT_GT(low.y - centre.y, centre.y - high.y + 20) << "the lower band lies further out";
    // The words stand on their plate: the name's box holds the plate's middle.
    const Rect words = RectTransform::Of(*PlateOf(m, mine).words).ScreenRect();
    EXPECT_TRUE(words.Contains(cam.WorldToScreen(board_plates::WordsCentre(mine) +
                                                 board_plates::LowerShift(mine, actor == 2))));
  }
}


// Signed in, this device's plate shows the player's name as it is (never translated),
// the balance under it, and the picture the player chose in place of the drawn figure.
TEST(PlayerPlateTest, TheSignedInPlayersPlateShowsTheirNameBalanceAndPicture) {
  BoardMatch m(
      [](GameMaster& gm) {
        gm.SetBoardMode(BoardMode::HumanVsComputer);
        gm.engine().Get<SaveStore>().SaveImage(kLocalPicturePath, Image(8, 8, Color::RGB8(0xaa, 0x33, 0x77)));
      },
      7);
  AllCanvas* shell = AllCanvas::Instance(m.engine);
  ASSERT_NE(shell, nullptr);
  PlayerPlate& blue = PlateOf(m, T::Blue);
  PlayerPlate& green = PlateOf(m, T::Green);
  m.engine.Tick(kStep);
  // Not signed in: "You", the colour under it, the drawn figure.
  EXPECT_EQ(blue.name->text, PlayerPlate::kYou);
  EXPECT_TRUE(blue.name->translate);
  ASSERT_NE(blue.picture, nullptr);
  EXPECT_FALSE(blue.picture->enabled());
  EXPECT_TRUE(blue.person->enabled());
  shell->Name->text = "Asha";
  BuildBalanceDisplay(m.engine);
  m.engine.Tick(kStep);
  PrivateData* data = PrivateData::Instance(m.engine);
  ASSERT_NE(data, nullptr);
  data->SetCoin(1250);
  m.engine.Tick(kStep);
  EXPECT_EQ(blue.name->text, "Asha");
  EXPECT_FALSE(blue.name->translate);
  EXPECT_EQ(blue.detail->text, "1250");
  EXPECT_TRUE(blue.coin->enabled());
  EXPECT_TRUE(blue.picture->enabled());
  EXPECT_FALSE(blue.person->enabled());
  // The computer's plate keeps its own words and figure.
  EXPECT_EQ(green.name->text, PlayerPlate::kComputer);
  EXPECT_EQ(green.detail->text, "Green");
  EXPECT_FALSE(green.coin->enabled());
  EXPECT_FALSE(green.picture->enabled());
}


// The result: one person against the computer reads "You won!" or "You lost" under the
// winner's ribbon, in ink that reads on the card; people sharing the device read only the
// ribbon. Play again opens the same match anew.
TEST(BoardResultTest, ThePersonAgainstTheComputerReadsTheirOutcomeAndPlayAgainStartsTheSameMatch) {
  struct Case {
    BoardMode mode;
    T winner;
    const char* own;
  } cases[] = {{BoardMode::HumanVsComputer, T::Blue, "You won!"},
               {BoardMode::HumanVsComputer, T::Green, "You lost"},
               {BoardMode::TwoHumans, T::Green, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(BoardModeName(c.mode)) + " " + TokenTypeName(c.winner));
    BoardMatch m(c.mode);
    m.result->onMatchOver.Raise(c.winner, 40);
    Text* own = m.result->resultText->transform().parent()->parent()->Find("resultOwn")->gameObject().GetComponent<Text>();
    EXPECT_EQ(own->text, c.own);
    EXPECT_GE(contrast::Ratio(own->color, theme::kSurface), contrast::kReadableContrast);
  }
  BoardMatch m([](GameMaster& gm) { gm.SetLocalMatch(4, T::Red, true); }, 7);
  m.result->resultPanel->SetActive(true);
  for (int i = 0; i < 30; ++i) m.engine.Tick(kStep);
  m.Click("Canvas/ResultPanel/Card/PlayAgain");
  for (int i = 0; i < 5; ++i) m.engine.Tick(kStep);
  EXPECT_EQ(m.engine.activeScene().index, kBoardSceneIndex);
  TurnManager* turns = m.engine.FindComponent<TurnManager>();
  ASSERT_NE(turns, nullptr);
  EXPECT_LE(turns->TurnCount(), 1) << "a new match";
  EXPECT_EQ(GameMaster::instance(m.engine)->SelectedTokens(), (std::vector<T>{T::Red, T::Green, T::Yellow, T::Blue}));
  MatchResult* again = m.engine.FindComponent<MatchResult>();
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->Over());
}

}  // namespace
}  // namespace khela::test
