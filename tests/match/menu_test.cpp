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

// The key stays down for two frames and its release gets a third. The tests that call this expect
// the question to be open afterwards, so a key that is still held must not close the panel again.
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
  // Answering deactivates the panel, and Find passes over inactive objects, so null on the next
  // line means closed, not destroyed.
  m.Click("Canvas/QuestionDialog/No");
  EXPECT_EQ(m.engine.Find("Canvas/QuestionDialog"), nullptr);
  EXPECT_EQ(m.engine.activeScene().index, kBoardSceneIndex);
  // All four Blue tokens are still at home, so a six must offer every one of them. That shows the
  // die, the turn and the token selection still work after the dialog.
  m.Throw(T::Blue, 6);  // play continues
  EXPECT_EQ(m.Offered(T::Blue).size(), 4u);
}

TEST(BackDialogTest, YesGoesToTheMainMenu) {
  BoardMatch m(BoardMode::TwoHumans);
  // Yes loads a scene, so the test has to register one first. Its single object shows that the
  // scene was really built and not just named as active.
  m.engine.RegisterScene(1, "MainMenu", [](Engine& e) { e.CreateObject("MenuRoot"); });
  HoldBack(m);
  m.Click("Canvas/QuestionDialog/Yes");
  EXPECT_EQ(m.engine.activeScene().name, "MainMenu");
  EXPECT_NE(m.engine.Find("MenuRoot"), nullptr);
  EXPECT_EQ(m.engine.Find("Canvas/QuestionDialog"), nullptr);
}

TEST(BackDialogTest, TheShellsWayBackAsksTheEndGameQuestionFirst) {
  // Each answer gets its own match, because Yes leaves the board and nothing would remain to press
  // No on.
  for (bool yes : {false, true}) {
    BoardMatch m(BoardMode::TwoHumans);
    m.engine.RegisterScene(1, "MainMenu", [](Engine& e) { e.CreateObject("MenuRoot"); });
    m.Click("CanvasAll/Back");
    GameObject* panel = m.engine.Find("Canvas/QuestionDialog");
    ASSERT_NE(panel, nullptr) << "the way back asks before it leaves";
    EXPECT_EQ(panel->GetComponent<QuestionDialog>()->textMsg->text, GamePlayUIManager::kEndGameQuestion);
    // Asking alone must not leave the board: the scene changes only after Yes.
    EXPECT_EQ(m.engine.activeScene().index, kBoardSceneIndex);
    m.Click(yes ? "Canvas/QuestionDialog/Yes" : "Canvas/QuestionDialog/No");
    EXPECT_EQ(m.engine.Find("Canvas/QuestionDialog"), nullptr);
    EXPECT_EQ(m.engine.activeScene().name, yes ? "MainMenu" : kBoardSceneName) << yes;
  }
}

// Each ShowDialog call replaces both handlers, even with null. The first question's handlers are
// gone before any button is pressed, so yes ends at 0, and the count of 2 for no comes from the
// third question alone.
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
  // The second question has no Yes handler, yet the press must still close the panel.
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
  // The scene brings a GameMaster of its own, so loading it makes the first one, which outlives
  // the load, meet a second.
  e.RegisterScene(2, "Next", [](Engine& en) { en.CreateObject("GameMaster").AddComponent<GameMaster>(); });
  GameMaster& first = GameMaster::Ensure(e);
  EXPECT_EQ(first.SelectedTokens(), (std::vector<T>{T::Blue, T::Red, T::Green, T::Yellow}));
  EXPECT_EQ(first.SelectedTokenPlayers(), std::vector<P>(4, P::Human));
  first.SetBoardMode(BoardMode::HumanVsComputer);
  e.LoadSceneNow(2);
  // The copy must be gone by the end of one frame, before the components are counted.
  e.Tick(kStep);
  EXPECT_EQ(GameMaster::instance(e), &first);
  EXPECT_EQ(e.FindComponents<GameMaster>().size(), 1u);
  // Players are listed in the order of SelectedTokens, so the third entry is Green. The mode
  // changes the seats of Blue and Green only; Red and Yellow keep Human.
  EXPECT_EQ(first.SelectedTokenPlayers(), (std::vector<P>{P::Human, P::Human, P::Computer, P::Human}));
  first.SetBoardMode(BoardMode::ComputerVsComputer);
  EXPECT_EQ(first.SelectedTokenPlayers(), (std::vector<P>{P::Computer, P::Human, P::Computer, P::Human}));
  EXPECT_EQ(ParseBoardMode("two-humans"), BoardMode::TwoHumans);
  EXPECT_EQ(ParseBoardMode("human"), std::nullopt);
}

// The colours go round as Blue, Red, Green, Yellow and wrap. With two players the other colour is
// two places on: Yellow steps past Blue to Red. With four, Green is followed by Yellow, Blue, Red.
// The first seat is a person in each case, and the computer flag decides the rest.
TEST(GameMasterTest, ALocalSetUpPutsThePlayersColourFirstThenRoundTheBoard) {
  struct Case {
    int count;
    T colour;
    bool computer;
    std::vector<T> colours;
    std::vector<P> players;
  } cases[] = {
      {2, T::Blue, true, {T::Blue, T::Green}, {P::Human, P::Computer}},
      {2, T::Red, false, {T::Red, T::Yellow}, {P::Human, P::Human}},
      {2, T::Yellow, true, {T::Yellow, T::Red}, {P::Human, P::Computer}},
      {4, T::Blue, true, {T::Blue, T::Red, T::Green, T::Yellow}, {P::Human, P::Computer, P::Computer, P::Computer}},
      {4, T::Green, false, {T::Green, T::Yellow, T::Blue, T::Red}, {P::Human, P::Human, P::Human, P::Human}},
  };
  for (const Case& c : cases) {
    Engine e;
    GameMaster& gm = GameMaster::Ensure(e);
    ASSERT_TRUE(gm.SetLocalMatch(c.count, c.colour, c.computer));
    EXPECT_EQ(gm.SelectedTokens(), c.colours) << c.count << TokenTypeName(c.colour);
    EXPECT_EQ(gm.SelectedTokenPlayers(), c.players) << c.count << TokenTypeName(c.colour);
    EXPECT_TRUE(gm.PlaysChosenColours());
    // Going back to a mode must restore all four colours and their players, not just clear the
    // flag, or a two-colour list would linger.
    gm.SetBoardMode(BoardMode::HumanVsComputer);  // a mode is Blue against Green again
    EXPECT_FALSE(gm.PlaysChosenColours());
    EXPECT_EQ(gm.SelectedTokens(), (std::vector<T>{T::Blue, T::Red, T::Green, T::Yellow}));
    EXPECT_EQ(gm.SelectedTokenPlayers(), (std::vector<P>{P::Human, P::Human, P::Computer, P::Human}));
  }
  Engine e;
  GameMaster& gm = GameMaster::Ensure(e);
  // Two and four are the accepted counts. A refused call returns false and leaves the earlier
  // choices as they were.
  for (int count : {0, 1, 3, 5}) EXPECT_FALSE(gm.SetLocalMatch(count, T::Blue, true)) << count;
  EXPECT_FALSE(gm.PlaysChosenColours());
  EXPECT_EQ(gm.SelectedTokens().size(), 4u);
}

TEST(LocalMatchTest, TheBoardPlaysExactlyTheChosenColoursInTheirOrder) {
  struct Case {
    int count;
    T colour;
    std::vector<T> dice;  // the colours whose dice open, turn after turn
  } cases[] = {
      {2, T::Red, {T::Red, T::Yellow, T::Red}},
      {4, T::Yellow, {T::Yellow, T::Blue, T::Red, T::Green, T::Yellow}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " players");
    BoardMatch m([&](GameMaster& gm) { gm.SetLocalMatch(c.count, c.colour, false); }, 3);
    ASSERT_EQ(m.tokens->Tokens().size(), static_cast<size_t>(c.count));
    // The dice list starts with each chosen colour once, so its first entries also give the
    // expected order of the token groups. Its extra last entry checks that the turn wraps to the
    // first colour.
    for (size_t i = 0; i < m.tokens->Tokens().size(); ++i) {
      EXPECT_EQ(m.tokens->Tokens()[i].first, c.dice[i]);
      EXPECT_EQ(m.tokens->Tokens()[i].second.size(), 4u);
    }
    // A throw no token can use passes the turn round the chosen colours.
    for (T colour : c.dice) m.Throw(colour, 1);
  }
}

TEST(LocalMatchTest, FourComputersPlayToAWinner) {
  BoardMatch m(
      [](GameMaster& gm) {
        // SetLocalMatch seats a person first, so the all-computer list has to be set after it or
        // it would be overwritten.
        gm.SetLocalMatch(4, T::Blue, true);
        gm.SetSelectedTokenPlayers(std::vector<P>(4, P::Computer));
      },
      5);
  // The limit of 432,000 frames keeps a match that never ends from hanging the test; the assertion
  // after it then fails.
  for (int i = 0; i < 60 * 60 * 120 && !m.result->Over(); ++i) m.engine.Tick(kStep);
  ASSERT_TRUE(m.result->Over());
  int finished = 0;
  // A token has finished when it stands on the last index of its path, and the winner needs all
  // four there.
  for (Token* t : m.tokens->GetTokensOfType(m.result->Winner()))
    finished += t->CurrentWaypointIndex() == m.PathLength(*t) - 1;
  EXPECT_EQ(finished, 4);
}

TEST(InitChosenTest, ASetUpWithTooFewTooManyOrRepeatedColoursMakesNothing) {
  const std::vector<T> refused[] = {{}, {T::Red}, {T::Red, T::Red}, {T::Blue, T::Red, T::Green, T::Yellow, T::Blue}};
  for (const auto& colours : refused) {
    BoardMatch m(BoardMode::TwoHumans, 7, /*startTurns=*/false);
    TokenManager& tm = *m.tokens;
    // The match has already made its own tokens, so a refusal shows as an unchanged count, not as
    // zero.
    const size_t before = tm.TokenComps().size();
    // The player list is as long as the colour list, so a mismatch in length cannot be the reason
    // for the refusal.
    tm.InitChosen(*m.starter->waypointManager, *m.starter->homeBaseManager, colours,
                  std::vector<P>(colours.size(), P::Human));
    EXPECT_EQ(tm.TokenComps().size(), before) << colours.size() << " colours";
  }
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
  // The toggles are assigned after the groups are added, so a frame runs before any toggle
  // changes.
  e.Tick(kStep);
  std::vector<int> seenCounts;
  std::vector<T> seenColours;
  counts.onPlayerCountSelected.Add([&](int n) { seenCounts.push_back(n); });
  colours.onTokenTypeSelected.Add([&](T t) { seenColours.push_back(t); });
  counts.twoPlayerToggle->SetIsOn(true);
  counts.twoPlayerToggle->SetIsOn(false);
  counts.fourPlayerToggle->SetIsOn(true);
  for (Toggle* t : ct) t->SetIsOn(true);
  // Switching Green off announces Green again, so a listener cannot take the event to mean that
  // the colour is now on.
  ct[2]->SetIsOn(false);
  EXPECT_EQ(seenCounts, (std::vector<int>{2, 2, 4}));
  EXPECT_EQ(seenColours, (std::vector<T>{T::Blue, T::Red, T::Green, T::Yellow, T::Green}));
}

}  // namespace
}  // namespace khela::test
