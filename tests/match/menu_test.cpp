// The back dialog on the board, the match choices and the choice widgets.
#include <gtest/gtest.h>

#include "board_match.h"
#include "match/game_play_ui_manager.h"
#include "match/player_count_radio_group.h"
#include "match/question_dialog.h"
#include "match/tokens_radio_group.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace khela::test {
namespace {

using T = Token::TokenType;
using P = Token::TokenPlayer;

void Click(BoardMatch& m, const char* path) {
  GameObject* o = m.engine.Find(path);
  ASSERT_NE(o, nullptr) << path;
  const Vec2 at = RectTransform::Of(*o).ScreenCenter();
  m.engine.input().FeedPointerPress(at);
  m.engine.Tick(kStep);
  m.engine.input().FeedPointerRelease(at);
  m.engine.Tick(kStep);
}

void HoldBack(BoardMatch& m) {
  m.engine.input().FeedKeyDown(Key::Escape);
  m.engine.Tick(kStep);
  m.engine.Tick(kStep);
  m.engine.input().FeedKeyUp(Key::Escape);
  m.engine.Tick(kStep);
}

TEST(BackDialogTest, NoClosesThePanelAndTheMatchGoesOn) {
  BoardMatch m(BoardMode::TwoHumans);
  HoldBack(m);
  GameObject* panel = m.engine.Find("Canvas/QuestionDialog");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetComponent<QuestionDialog>()->textMsg->text, "Are you sure want to end this game?");
  Click(m, "Canvas/QuestionDialog/No");
  EXPECT_EQ(m.engine.Find("Canvas/QuestionDialog"), nullptr);
  EXPECT_EQ(m.engine.activeScene().index, kBoardSceneIndex);
  m.Throw(T::Blue, 6);  // play continues
  EXPECT_EQ(m.Offered(T::Blue).size(), 4u);
}

TEST(BackDialogTest, YesGoesToTheMainMenu) {
  BoardMatch m(BoardMode::TwoHumans);
  m.engine.RegisterScene(1, "MainMenu", [](Engine& e) { e.CreateObject("MenuRoot"); });
  HoldBack(m);
  Click(m, "Canvas/QuestionDialog/Yes");
  EXPECT_EQ(m.engine.activeScene().name, "MainMenu");
  EXPECT_NE(m.engine.Find("MenuRoot"), nullptr);
  EXPECT_EQ(m.engine.Find("Canvas/QuestionDialog"), nullptr);
}

TEST(QuestionDialogTest, HandlersAreOptionalAndReplacedByTheNextQuestion) {
  Engine e;
  GameObject& panel = e.CreateObject("Dialog");
  QuestionDialog& d = panel.AddComponent<QuestionDialog>();
  Text& label = e.CreateObject("textMsg", panel).AddComponent<Text>();
  d.textMsg = &label;
  int yes = 0, no = 0;
  d.ShowDialog("first", [&] { ++yes; }, [&] { ++no; });
  d.ShowDialog("second", nullptr, nullptr);
  EXPECT_EQ(label.text, "second");
  EXPECT_TRUE(panel.activeSelf());
  d.Yes();
  EXPECT_FALSE(panel.activeSelf());
  d.ShowDialog("third", nullptr, [&] { ++no; });
  d.No();
  d.No();  // the handler stays until the next question
  EXPECT_EQ(yes, 0);
  EXPECT_EQ(no, 2);
}

TEST(GameMasterTest, TheFirstKeepsItsChoicesAndALaterCopyRemovesItself) {
  Engine e;
  e.RegisterScene(2, "Next", [](Engine& en) { en.CreateObject("GameMaster").AddComponent<GameMaster>(); });
  GameMaster& first = GameMaster::Ensure(e);
  EXPECT_EQ(first.SelectedTokens(), (std::vector<T>{T::Blue, T::Red, T::Green, T::Yellow}));
  EXPECT_EQ(first.SelectedTokenPlayers(), std::vector<P>(4, P::Human));
  first.SetBoardMode(BoardMode::HumanVsComputer);
  e.LoadSceneNow(2);
  e.Tick(kStep);
  EXPECT_EQ(GameMaster::instance.get(), &first);
  EXPECT_EQ(e.FindComponents<GameMaster>().size(), 1u);
  EXPECT_EQ(first.SelectedTokenPlayers(), (std::vector<P>{P::Human, P::Human, P::Computer, P::Human}));
  first.SetBoardMode(BoardMode::ComputerVsComputer);
  EXPECT_EQ(first.SelectedTokenPlayers(), (std::vector<P>{P::Computer, P::Human, P::Computer, P::Human}));
  EXPECT_EQ(ParseBoardMode("two-humans"), BoardMode::TwoHumans);
  EXPECT_EQ(ParseBoardMode("human"), std::nullopt);
}

TEST(ChoiceWidgetsTest, EveryToggleChangeOnOrOffAnnouncesItsChoice) {
  Engine e;
  GameObject& canvas = e.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  auto toggle = [&](const char* name) -> Toggle& { return e.CreateObject(name, canvas).AddComponent<Toggle>(); };
  PlayerCountRadioGroup& counts = e.CreateObject("Counts").AddComponent<PlayerCountRadioGroup>();
  counts.twoPlayerToggle = &toggle("two");
  counts.fourPlayerToggle = &toggle("four");
  TokensRadioGroup& colours = e.CreateObject("Colours").AddComponent<TokensRadioGroup>();
  Toggle* ct[4] = {&toggle("b"), &toggle("r"), &toggle("g"), &toggle("y")};
  colours.blueToggle = ct[0];
  colours.redToggle = ct[1];
  colours.greenToggle = ct[2];
  colours.yellowToggle = ct[3];
  e.Tick(kStep);
  std::vector<int> seenCounts;
  std::vector<T> seenColours;
  counts.onPlayerCountSelected.Add([&](int n) { seenCounts.push_back(n); });
  colours.onTokenTypeSelected.Add([&](T t) { seenColours.push_back(t); });
  counts.twoPlayerToggle->SetIsOn(true);
  counts.twoPlayerToggle->SetIsOn(false);
  counts.fourPlayerToggle->SetIsOn(true);
  for (Toggle* t : ct) t->SetIsOn(true);
  ct[2]->SetIsOn(false);
  EXPECT_EQ(seenCounts, (std::vector<int>{2, 2, 4}));
  EXPECT_EQ(seenColours, (std::vector<T>{T::Blue, T::Red, T::Green, T::Yellow, T::Green}));
}

}  // namespace
}  // namespace khela::test
