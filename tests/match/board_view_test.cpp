// What the players see and touch on the real board: a crowded square, the banner's
// reasons for a passed turn, the die's face, panels that keep taps and keys off the
// board, and the sound switch.
#include <gtest/gtest.h>

#include <set>

#include "board/board_turn.h"
#include "board_match.h"
#include "match/game_play_ui_manager.h"
#include "match/question_dialog.h"
#include "match/turn_banner.h"
#include "platform/media/sprite_renderer.h"
#include "platform/media/audio_source.h"
#include "platform/storage/settings.h"
#include "platform/ui/layer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/board_art.h"
#include "shell/board_sounds.h"
#include "shell/game_sounds.h"
#include "shell/sound_manager.h"

namespace khela::test {
namespace {

using S = Token::TokenState;
using T = Token::TokenType;

// Blue's start is ring square 40; Green enters the ring at square 14, so Blue's start is
// 26 squares along Green's path.
constexpr int kBlueStartOnGreensPath = 26;

std::string Banner(BoardMatch& m) { return m.engine.Find("Canvas/turnLabel")->GetComponent<Text>()->text; }

TEST(CrowdedSquareTest, EveryTokenOnAFullStartStaysVisibleAndTappable) {
  for (int greens : {2, 3, 4}) {
    SCOPED_TRACE(std::to_string(4 + greens) + " tokens");
    BoardMatch m(BoardMode::TwoHumans, 7, /*startTurns=*/false);
    for (int i = 0; i < 4; ++i) m.Place(m.Blue(i), 0);
    for (int i = 0; i < greens; ++i) m.Place(m.Green(i), kBlueStartOnGreensPath);
    Square* start = m.Blue(0).CurrentSquare();
    ASSERT_EQ(start->gameObject().tag(), "BlueStartingPoint");
    ASSERT_EQ(start->Tokens().size(), static_cast<size_t>(4 + greens));
    for (Token* t : start->Tokens()) EXPECT_GT(t->transform().localScale().x, 0.3f) << t->gameObject().name();
    // Each one, offered with its whole colour, is chosen by a tap on it. No turn runs
    // here, so hold the hub's flag open as a person's turn would.
    ReciveData* hub = m.engine.FindComponent<ReciveData>();
    hub->SetEnabled(false);
    m.engine.Get<BoardTurn>().canTurn = true;
    for (Token* t : start->Tokens()) {
      m.tokens->EnableSelectionMode(t->Type());
      GameObject* chosen = nullptr;
      auto h = t->onTokenSelected.Add([&](GameObject* go) { chosen = go; });
      for (Token* other : m.tokens->GetTokensOfType(t->Type()))
        if (other != t) other->onTokenSelected.Add([&](GameObject* go) { chosen = go; });
      m.TapToken(*t);
      EXPECT_EQ(chosen, &t->gameObject()) << "tap on " << t->gameObject().name();
      m.tokens->SetSelectionModeEnable(t->Type(), false);
      t->onTokenSelected.Remove(h);
    }
  }
}

TEST(TurnBannerTest, AThrowWithoutAMoveSaysWhyUntilTheNoteHasBeenRead) {
  struct Case {
    const char* name;
    bool nearTheEnd;  // every Blue token out, one or two squares short of finishing
    int sixesBefore;  // sixes already thrown this turn
    int thrown;
    std::string note;
    T next;  // whose die opens next
  } cases[] = {
      {"three sixes", false, 2, 6, "Blue: three sixes, turn passes", T::Green},
      {"no move", false, 0, 3, "Blue threw 3: no move", T::Green},
      {"no move on a five", false, 0, 5, "Blue threw 5: no move", T::Green},
      {"a six no token can use", true, 0, 6, "Blue threw 6: no move, throw again", T::Blue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardMatch m(BoardMode::TwoHumans, 7, /*startTurns=*/!c.nearTheEnd);
    if (c.nearTheEnd) {
      const int last = m.PathLength(m.Blue(0)) - 1;
      for (int i = 0; i < 4; ++i) m.Place(m.Blue(i), last - 1 - (i % 2));
      m.StartTurns();
    }
    ASSERT_TRUE(m.RunUntil([&] { return m.DieOpen(T::Blue); }));
    m.turns->diceSixCount = c.sixesBefore;
    m.Throw(T::Blue, c.thrown);
    const double passedAt = m.engine.time().time;
    ASSERT_EQ(m.turns->GetCurrentTokenType(), c.next);
    m.engine.Tick(kStep);
    EXPECT_EQ(Banner(m), c.note);
    // Still there when the next die opens, 0.7 s on.
    ASSERT_TRUE(m.RunUntil([&] { return m.DieOpen(c.next); }));
    EXPECT_EQ(Banner(m), c.note);
    // Then the banner goes back to what the match waits for.
    const std::string waits = std::string(TokenTypeName(c.next)) + " to throw";
    ASSERT_TRUE(m.RunUntil([&] { return Banner(m) == waits; }, 3));
    EXPECT_NEAR(m.engine.time().time - passedAt, TurnBanner::kNoteSeconds, 3 * kStep);
  }
}

TEST(TurnBannerTest, TheNextThrowEndsTheNoteAtOnce) {
  BoardMatch m(BoardMode::TwoHumans);
  m.Throw(T::Blue, 2);
  m.engine.Tick(kStep);
  ASSERT_EQ(Banner(m), "Blue threw 2: no move");
  ASSERT_TRUE(m.RunUntil([&] { return m.DieOpen(T::Green); }));
  Dice* d = m.dice->GetCurrentActiveDice();
  d->StartRoutine(d->RollDice(4));
  m.engine.Tick(kStep);
  EXPECT_EQ(Banner(m), "Green throws");
}

// The pips each die shows, in DiceFace's order.
std::vector<bool> Pips(BoardMatch& m, const char* die) {
  GameObject* o = m.engine.Find(die);
  std::vector<bool> on;
  for (int p = 0; p < 7; ++p) {
    GameObject* pip = m.engine.Find(std::string(die) + "/Body/Pip" + std::to_string(p));
    on.push_back(o && pip && pip->GetComponent<SpriteRenderer>()->enabled());
  }
  return on;
}

std::vector<bool> Face(int n) {
  std::vector<bool> on;
  for (int p = 0; p < 7; ++p) on.push_back(DiceFace::PipOn(n, p));
  return on;
}

TEST(DiceFaceTest, ADieRestsBeforeItsFirstThrowTumblesForItsSecondAndShowsTheNumber) {
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE("throw " + std::to_string(n));
    BoardMatch m(BoardMode::TwoHumans);
    ASSERT_TRUE(m.RunUntil([&] { return m.DieOpen(T::Blue); }));
    Transform& body = m.engine.Find("DiceBlue/Body")->transform();
    for (int i = 0; i < 40; ++i) {  // waiting: one still face
      m.engine.Tick(kStep);
      ASSERT_EQ(Pips(m, "DiceBlue"), Face(DiceFace::kRestingFace)) << "frame " << i;
      ASSERT_EQ(body.localRotation(), 0);
    }
    Dice* d = m.dice->GetCurrentActiveDice();
    bool reported = false;
    d->onDiceRolled.Add([&](int) { reported = true; });
    d->StartRoutine(d->RollDice(n));
    std::set<std::vector<bool>> faces;
    float turned = 0, grown = 0;
    while (!reported) {
      m.engine.Tick(kStep);
      if (!reported) {
        faces.insert(Pips(m, "DiceBlue"));
        turned = std::max(turned, body.localRotation());
        grown = std::max(grown, body.localScale().x);
      }
    }
    EXPECT_GE(faces.size(), 5u) << "the face runs through the numbers";
    EXPECT_GT(turned, 360.0f) << "the die turns about itself";
    EXPECT_GT(grown, 1 + DiceFace::kHopScale * 0.9f) << "the die hops out of the hand";
    EXPECT_EQ(Pips(m, "DiceBlue"), Face(n));
    EXPECT_EQ(body.localRotation(), 0);
    EXPECT_EQ(body.localScale().x, 1) << "and lands at its own size";
  }
}

// What a cover over the board lets through: a tap on an offered token (under the
// dialog or beside it), a tap on the open die and the L key over it.
TEST(BoardCoverTest, AnOpenPanelKeepsTapsAndKeysOffTheBoard) {
  enum class Cover { None, Dialog, Result, OtherLayer };
  enum class Act { TapTokenUnderDialog, TapTokenBesideDialog, TapDie, KeyL };
  struct Case {
    Cover cover;
    Act act;
    bool reaches;
  } cases[] = {
      {Cover::None, Act::TapTokenUnderDialog, true},    {Cover::None, Act::TapDie, true},
      {Cover::None, Act::KeyL, true},                   {Cover::Dialog, Act::TapTokenUnderDialog, false},
      {Cover::Dialog, Act::TapTokenBesideDialog, false}, {Cover::Dialog, Act::TapDie, false},
      {Cover::Dialog, Act::KeyL, false},                {Cover::Result, Act::TapTokenBesideDialog, false},
      {Cover::Result, Act::TapDie, false},              {Cover::Result, Act::KeyL, false},
      {Cover::OtherLayer, Act::TapTokenBesideDialog, false}, {Cover::OtherLayer, Act::KeyL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("cover " + std::to_string(static_cast<int>(c.cover)) + " act " +
                 std::to_string(static_cast<int>(c.act)));
    BoardMatch m(BoardMode::TwoHumans);
    const bool onToken = c.act == Act::TapTokenUnderDialog || c.act == Act::TapTokenBesideDialog;
    if (onToken) {
      m.Throw(T::Blue, 6);
      ASSERT_EQ(m.Offered(T::Blue).size(), 4u);
    } else {
      ASSERT_TRUE(m.RunUntil([&] { return m.DieOpen(T::Blue); }));
    }
    GameObject& dialog = m.engine.FindComponent<GamePlayUIManager>()->questionDialog->gameObject();
    if (c.cover == Cover::Dialog) m.engine.FindComponent<GamePlayUIManager>()->AskToEnd();
    if (c.cover == Cover::Result) m.result->resultPanel->SetActive(true);
    if (c.cover == Cover::OtherLayer) {  // a pop-up of another screen, small and off the board
      GameObject& popUp = m.engine.CreateObject("PopUp", *m.engine.Find("Canvas"));
      RectTransform::Of(popUp).Place({0.5f, 1}, {0, -60}, {200, 80});
      popUp.AddComponent<Layer>();
    }
    m.engine.Tick(kStep);
    // Blue's top-left home slot lies under the dialog's card; the bottom-right one beside it.
    Token& target = m.Blue(c.act == Act::TapTokenUnderDialog ? 0 : 3);
    if (c.act == Act::TapTokenUnderDialog) {
      const Vec2 screen = m.engine.mainCamera()->WorldToScreen(target.transform().position());
      dialog.SetActive(true);  // measured where it shows
      const Rect r = RectTransform::Of(dialog).ScreenRect();
      dialog.SetActive(c.cover == Cover::Dialog);
      ASSERT_TRUE(r.Contains(screen)) << "the slot must lie under the dialog";
    }
    Dice* die = m.dice->GetCurrentActiveDice();
    const Vec2 dieScreen = m.engine.mainCamera()->WorldToScreen(die->transform().position());
    bool acted = false;
    switch (c.act) {
      case Act::TapTokenUnderDialog:
      case Act::TapTokenBesideDialog:
        m.TapToken(target);
        acted = target.State() == S::Unlocking;
        break;
      case Act::TapDie:
        m.TapWorld(die->transform().position());
        acted = die->rolling;
        break;
      case Act::KeyL:
        m.engine.input().FeedPointerMove(dieScreen);
        m.engine.input().FeedKeyDown(Key::L);
        m.engine.Tick(kStep);
        m.engine.input().FeedKeyUp(Key::L);
        m.engine.Tick(kStep);
        acted = die->rolling;
        break;
    }
    EXPECT_EQ(acted, c.reaches);
  }
}

TEST(SoundSwitchTest, TheOneMuteSilencesEveryBoardEffectAndIsKeptInTheSettings) {
  BoardMatch m(BoardMode::TwoHumans);
  SoundManager* sound = SoundManager::instance(m.engine);
  ASSERT_NE(sound, nullptr);
  // The settings file outlives the test: start from sound on and leave it so.
  SoundManager::SetMuted(m.engine, false);
  struct Restore {
    Engine& e;
    ~Restore() { SoundManager::SetMuted(e, false); }
  } restore{m.engine};
  // The end-game question is a question only: the mute lives in the settings.
  m.Click("CanvasAll/Back");
  ASSERT_NE(m.engine.Find("Canvas/QuestionDialog"), nullptr);
  EXPECT_EQ(m.engine.Find("Canvas/QuestionDialog/SoundToggle"), nullptr);
  m.Click("Canvas/QuestionDialog/No");
  for (bool mutedAfter : {true, false, true}) {
    SoundManager::ToggleMuted(m.engine);
    EXPECT_EQ(m.engine.Get<Settings>().GetBool(SoundManager::kMutedSetting), mutedAfter);
    EXPECT_EQ(SoundManager::Muted(m.engine), mutedAfter);
    // The roll, a hop and a capture, as the board plays them.
    sound->effectsSource->Stop();
    sound->PlaySFX(GameSounds::Get().diceThrow);
    sound->PlayAccent(GameSounds::Get().capture);
    m.engine.Tick(kStep);
    EXPECT_EQ(sound->effectsSource->isPlaying(), !mutedAfter);
    EXPECT_EQ(sound->accentSource->isPlaying(), !mutedAfter);
  }
  // Muting silences what was already playing.
  SoundManager::SetMuted(m.engine, false);
  sound->PlaySFX(GameSounds::Get().win);
  m.engine.Tick(kStep);
  ASSERT_TRUE(sound->effectsSource->isPlaying());
  SoundManager::SetMuted(m.engine, true);
  m.engine.Tick(kStep);
  EXPECT_FALSE(sound->effectsSource->isPlaying());
}

TEST(SoundSwitchTest, ACaptureSoundsOverTheHopThatCausedIt) {
  BoardMatch m(BoardMode::TwoHumans, 7, /*startTurns=*/false);
  SoundManager* sound = SoundManager::instance(m.engine);
  ASSERT_NE(sound, nullptr);
  // Green one square past its start (ring square 15, not safe): 27 squares along Blue's
  // path from Blue's start (ring square 40).
  m.Place(m.Green(0), 1);
  m.Place(m.Blue(0), 0);
  int captured = 0;
  m.Green(0).onStateChanged.Add([&](S, S to) { captured += to == S::ReturningHome; });
  ASSERT_TRUE(m.Blue(0).MoveToken(27));
  ASSERT_TRUE(m.RunUntil([&] { return captured == 1; }, 30));
  m.engine.Tick(kStep);
  EXPECT_EQ(sound->accentSource->clip, BoardSounds::Get().capture);
  EXPECT_TRUE(sound->accentSource->isPlaying());
  EXPECT_EQ(sound->effectsSource->clip, GameSounds::Get().hop);
}

// A tap on the die rattles for the tumble and knocks once as the face shows; with the
// game muted neither plays.
TEST(SoundSwitchTest, ARollRattlesThenKnocksAsTheDieLandsUnlessMuted) {
  for (bool muted : {false, true}) {
    SCOPED_TRACE(muted ? "muted" : "sound on");
    BoardMatch m(BoardMode::TwoHumans);
    struct Restore {
      Engine& e;
      ~Restore() { SoundManager::SetMuted(e, false); }
    } restore{m.engine};
    SoundManager::SetMuted(m.engine, muted);
    SoundManager* sound = SoundManager::instance(m.engine);
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(m.RunUntil([&] { return m.DieOpen(T::Blue); }));
    Dice* die = m.dice->GetCurrentActiveDice();
    m.TapWorld(die->transform().position());
    ASSERT_TRUE(die->rolling);
    EXPECT_EQ(sound->effectsSource->isPlaying(), !muted);
    if (!muted) {
      EXPECT_EQ(sound->effectsSource->clip, BoardSounds::Get().roll);
    }
    // Half way through the tumble the rattle is still going; at the end the knock.
    for (int i = 0; i < 30; ++i) m.engine.Tick(kStep);
    EXPECT_EQ(sound->effectsSource->isPlaying(), !muted);
    ASSERT_TRUE(m.RunUntil([&] { return !die->rolling; }, 2));
    m.engine.Tick(kStep);
    if (!muted) {
      EXPECT_EQ(sound->effectsSource->clip, BoardSounds::Get().land);
    }
    EXPECT_EQ(sound->effectsSource->isPlaying(), !muted);
  }
}

TEST(GameSoundsTest, TheBoardsEffectsAreAudibleDistinctAndTheRattleEndsWithinTheRoll) {
  const BoardSounds& s = BoardSounds::Get();
  std::set<const AudioClip*> distinct;
  for (const AudioClipPtr& c : {s.roll, s.land, s.capture}) {
    ASSERT_NE(c, nullptr);
    EXPECT_GT(c->Peak(), 0.1f) << c->name();
    EXPECT_LE(c->Peak(), 1.0f) << c->name();
    EXPECT_LT(c->length(), 1.0) << c->name();
    distinct.insert(c.get());
  }
  EXPECT_EQ(distinct.size(), 3u);
  // The rattle is over before the die shows its face, so the landing knock stands alone.
  EXPECT_LT(s.roll->length(), Dice::kRollSeconds);
  EXPECT_GT(s.roll->length(), Dice::kRollSeconds * 0.6);
}

TEST(GameSoundsTest, EveryEffectIsMadeAudibleAndShort) {
  const GameSounds& s = GameSounds::Get();
  const AudioClipPtr all[] = {s.click, s.diceThrow, s.hop, s.capture, s.myTurn, s.otherTurn, s.coin, s.win};
  std::set<const AudioClip*> distinct;
  for (const AudioClipPtr& c : all) {
    ASSERT_NE(c, nullptr);
    EXPECT_GT(c->Peak(), 0.1f) << c->name();
    EXPECT_LE(c->Peak(), 1.0f) << c->name();
    EXPECT_GT(c->length(), 0.01) << c->name();
    EXPECT_LT(c->length(), 1.5) << c->name();
    distinct.insert(c.get());
  }
  EXPECT_EQ(distinct.size(), std::size(all));
  EXPECT_EQ(&GameSounds::Get(), &s) << "made once";
}

}  // namespace
}  // namespace khela::test
