// Every screen and window, laid out in English and in Bangla, passes the checks the eye
// cannot make reliably (layout_checks.h): text contrast, touch targets, no overlapping
// texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "accounts/player_records.h"
#include "layout_checks.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/lang/language.h"
#include "platform/storage/save_store.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "match/match_result.h"
#include "scenes/admin_scene.h"
#include "match/game_master.h"
#include "online/online_match.h"
#include "scenes/board_scene.h"
#include "scenes/main_menu_scene.h"
#include "scenes/scenes.h"
#include "scenes/sign_in_scene.h"
#include "support/scratch_engine.h"

namespace khela {
namespace {

// The tests tick the engine by hand with this fixed step, so frame counts convert to engine time:
// 40 frames are about 0.67 s and the board's 180 frames are 3 s.
constexpr double kFrame = 1.0 / 60.0;

// One state of a scene to check. ScreenChecksTest::Open loads `scene` in a fresh engine and ticks
// it before calling `open`, so `open` can count on the scene's objects being there and need not
// undo what it changes. A state that can't be reached should throw, which the test reports under
// `name`.
struct Screen {
  const char* name;
  int scene;
  // Brings the scene to the state to check, by what a player presses where possible.
  std::function<void(Engine&)> open;
};

// An object by its path, or (for a hidden one, which Find does not see) by its name.
GameObject& Found(Engine& engine, const char* path) {
  if (GameObject* o = engine.Find(path)) return *o;
  // The fallback includes inactive objects but compares bare names, so a hidden object asked for
  // by a path with slashes is not found. Where several share a name, the first in the engine's
  // order is returned.
  for (RectTransform* r : engine.FindComponents<RectTransform>(true))
    if (r->gameObject().name() == path) return r->gameObject();
  throw std::runtime_error(std::string("no object ") + path);
}

// Raises the click directly instead of feeding a pointer, so it works on a hidden or covered
// button too and proves nothing about whether a player could reach it.
void Press(Engine& engine, const char* path) {
  Button* b = Found(engine, path).GetComponent<Button>();
  if (!b) throw std::runtime_error(std::string("not a button: ") + path);
  b->onClick.Raise();
  engine.Tick(kFrame);
}

// Activates this object alone. Under an inactive parent it stays unseen, so callers show the
// parent as well, such as Duel along with MyTurnRing.
void Show(Engine& engine, const char* path) {
  Found(engine, path).SetActive(true);
  engine.Tick(kFrame);
}

// Does not tick: the new text is laid out by a later frame, at the latest the settling frames in
// Open. The object must carry a Text.
void Say(Engine& engine, const char* path, const char* text) {
  Found(engine, path).GetComponent<Text>()->text = text;
}

// The match scene as a public duel brings it: the search first.
void OpenDuel(Engine& engine) {
  // The mode is set before the load, so the match scene comes up with the duel already chosen.
  GameMaster::Ensure(engine).SetDuel();
  engine.LoadSceneNow(kMatchSceneIndex);
  engine.Tick(kFrame);
}

const std::vector<Screen>& Screens() {
  // Built once and shared by both language runs. The lambdas capture nothing and get their engine
  // as an argument, so no state passes from one run to the next.
  static const std::vector<Screen> screens = {
      {"sign-in", kSignInSceneIndex, [](Engine&) {}},
      {"register", kSignInSceneIndex, [](Engine& e) { Press(e, "ShowRegister"); }},
      {"phone", kSignInSceneIndex, [](Engine& e) { Press(e, "ShowPhone"); }},
      {"code", kSignInSceneIndex,
       [](Engine& e) {
         Press(e, "ShowPhone");
         // No code is requested here; the panel is shown directly with a sample message.
         Show(e, "OtpPanel");
         Say(e, "OtpMessage", "Enter the code sent to 01911000000");
       }},
      {"update", kSignInSceneIndex, [](Engine& e) { Press(e, "ShowUpdate"); }},
      {"picture", kSignInSceneIndex,
       [](Engine& e) {
         // Showing PicturePanel directly does not go through the sign-in flow, so the login panel
         // has to be hidden by hand or both would be active at once.
         Found(e, "LoginPanel").SetActive(false);
         Show(e, "PicturePanel");
       }},
      {"picker", kSignInSceneIndex,
       [](Engine& e) {
         Found(e, "LoginPanel").SetActive(false);
         Show(e, "PicturePanel");
         Press(e, "PicturePanel/PickProfilePic");
       }},
      {"menu", kMainMenuSceneIndex, [](Engine&) {}},
      {"settings", kMainMenuSceneIndex, [](Engine& e) { Press(e, "SettingsButton"); }},
      {"deposit", kMainMenuSceneIndex, [](Engine& e) { Press(e, "CanvasAll/Down/Deposit"); }},
      {"withdraw", kMainMenuSceneIndex, [](Engine& e) { Press(e, "CanvasAll/Down/CashOut"); }},
      {"request result", kMainMenuSceneIndex,
       [](Engine& e) {
         Show(e, "RequestResult");
         Say(e, "RequestResultText", "Your deposit of 2000 coins was accepted");
       }},
      {"private room", kMainMenuSceneIndex, [](Engine& e) { Press(e, "PrivateRoom"); }},
      {"board for coins", kMainMenuSceneIndex, [](Engine& e) { Press(e, "OnlineBoard"); }},
      {"admin sign-in", kAdminSceneIndex, [](Engine&) {}},
      {"board set-up", kMainMenuSceneIndex, [](Engine& e) { Press(e, "PlayComputer"); }},
      {"board", kBoardSceneIndex,
       [](Engine& e) {
         for (int i = 0; i < 60 * 3; ++i) e.Tick(kFrame);  // the first throws are on the plates
       }},
      {"end-game question", kBoardSceneIndex, [](Engine& e) { Press(e, "CanvasAll/Back"); }},
      {"board result", kBoardSceneIndex,
       [](Engine& e) {
         MatchResult* result = e.FindComponent<MatchResult>();
         if (!result || !result->resultPanel) throw std::runtime_error("no result panel");
         result->resultText->text = "Blue wins!";
         // Raising the event runs its listeners as at a match's end, here with Blue and 42. The
         // panel is then activated explicitly, so the check does not depend on a listener doing
         // it.
         result->onMatchOver.Raise(Token::TokenType::Blue, 42);
         result->resultPanel->SetActive(true);
         e.Tick(kFrame);
       }},
      {"reward wheel", kMainMenuSceneIndex,
       [](Engine& e) {
         Press(e, "CanvasAll/Down/RewardWheel");
         Say(e, "Coin", "Coin:20");
         Say(e, "WheelStatus", "Next free spin in 05:12:33");
       }},
      {"fortune wheel", kMainMenuSceneIndex,
       [](Engine& e) {
         Press(e, "CanvasAll/Down/FortuneWheel");
         Say(e, "CoinsDeltaText", "+1000");
       }},
      {"duel searching", kMainMenuSceneIndex, [](Engine& e) { OpenDuel(e); }},
      {"duel", kMainMenuSceneIndex,
       [](Engine& e) {
         OpenDuel(e);
         // OpenDuel leaves the scene searching for an opponent. The search panel is swapped for
         // the duel by hand, as no opponent joins in this test.
         Found(e, "SearchingPanel").SetActive(false);
         Show(e, "Duel");
         Say(e, "MyName", "Rahim Uddin");
         // A long name tries the width of its place, and the ring, the spin button and the exit
         // are shown together so that the fullest state is checked.
         Say(e, "OthersName", "Mohammad Karim Chowdhury");
         Say(e, "MyBalance", "Balance 1050");
         Say(e, "CountdownText", "Your turn: 12 s");
         Say(e, "DuelStatus", "The wheel is still turning");
         Show(e, "MyTurnRing");
         Show(e, "SpinButton");
         Show(e, "Exit");
       }},
      {"duel result", kMainMenuSceneIndex,
       [](Engine& e) {
         OpenDuel(e);
         Found(e, "SearchingPanel").SetActive(false);
         Show(e, "Duel");
         Show(e, "WinCanvers");
         Say(e, "ResultHeadline", "You won!");
         Say(e, "ResultAmount", "+1250");
         Say(e, "ResultCoinText", "Coin: -1250");
         Say(e, "ResultNote", "Back to the menu in 8 s");
       }},
  };
  return screens;
}

class ScreenChecksTest : public ::testing::TestWithParam<LanguageId> {
 protected:
  // The screen, laid out and settled (windows eased in, the menu's fade over).
  void Open(const Screen& screen) {
    // Each screen gets a new engine, so nothing pressed or shown for the one before carries over.
    engine_ = std::make_unique<ScratchEngine>();
    RegisterScenes(*engine_);
    SaveStore& save = engine_->Get<SaveStore>();
    // The player's records and the language are set before the load, so the scene is built with a
    // signed-in player's details and in the language under test.
    save.SetString(save_keys::kPlayerId, "fO6Dsln7TavMTiNQEdsHA1w6Uqt");
    save.SetString(save_keys::kPlayerName, "Rahim Uddin");
    save.SetString(save_keys::kPhoneNumber, "01711000000");
    engine_->Get<Language>().Use(GetParam());
    engine_->LoadSceneNow(screen.scene);
    for (int i = 0; i < 3; ++i) engine_->Tick(kFrame);
    screen.open(*engine_);
    // `open` may have started an animation; measuring before it ends would judge faded colours and
    // passing positions.
    for (int i = 0; i < 40; ++i) engine_->Tick(kFrame);
  }
  std::unique_ptr<ScratchEngine> engine_;
};

TEST_P(ScreenChecksTest, TextsReadClearlyTargetsTakeAThumbAndNoTextsOverlap) {
  for (const Screen& screen : Screens()) {
    SCOPED_TRACE(screen.name);
    // A screen that cannot be opened ends the whole test, leaving the later screens unchecked.
    // Findings below use ADD_FAILURE instead, so one run reports all of them for every screen it
    // reaches.
    ASSERT_NO_THROW(Open(screen));
    for (const auto& f : layout_checks::LowContrastTexts(*engine_)) ADD_FAILURE() << f.what;
    for (const auto& f : layout_checks::SmallTouchTargets(*engine_)) ADD_FAILURE() << f.what;
    for (const auto& f : layout_checks::OverlappingTexts(*engine_)) ADD_FAILURE() << f.what;
    for (const auto& f : layout_checks::WrappingCaptions(*engine_)) ADD_FAILURE() << f.what;
  }
}

// The suffix comes from the language code, so a failing run names its language. GoogleTest needs
// these suffixes to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothLanguages, ScreenChecksTest, ::testing::Values(LanguageId::English, LanguageId::Bangla),
                         [](const auto& info) { return std::string(LanguageCode(info.param)); });

// The checks themselves, on figures worked out by hand.
TEST(LayoutChecksTest, ContrastAndPaintedColourMatchWorkedFigures) {
  // White has luminance 1 and black 0, so the ratio is (1 + 0.05) / (0 + 0.05) = 21.
  EXPECT_NEAR(layout_checks::Contrast(Color::White(), Color(0, 0, 0, 1)), 21.0, 1e-4);
  // This grey's luminance is about 0.184, giving 1.05 / 0.234 = 4.48, a near miss of the 4.5
  // limit.
  EXPECT_NEAR(layout_checks::Contrast(Color::RGB8(0x77, 0x77, 0x77), Color::White()), 4.48, 0.01);
  DrawList list;
  list.FillRect({{0, 0}, {100, 100}}, Color(1, 0, 0, 1));
  // Half-transparent blue covers only the right half of the opaque red, so the left sample meets
  // one layer and the right sample two.
  list.FillRect({{50, 0}, {50, 100}}, Color(0, 0, 1, 0.5f));
  Color left = layout_checks::PaintedAt(list, list.commands.size(), {25.3f, 50.6f}, Color::White());
  Color right = layout_checks::PaintedAt(list, list.commands.size(), {75.3f, 50.6f}, Color::White());
  EXPECT_NEAR(left.r, 1, 1e-4);
  EXPECT_NEAR(left.b, 0, 1e-4);
  // Blue at 0.5 over red leaves 0.5 of each. The white clear colour adds nothing, because the red
  // beneath is opaque.
  EXPECT_NEAR(right.r, 0.5, 1e-4);
  EXPECT_NEAR(right.b, 0.5, 1e-4);
}

}  // namespace
}  // namespace khela
