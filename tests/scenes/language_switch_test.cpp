// The language switch on the sign-in screen and the menu: a press repaints every text in
// the chosen language at once and keeps the choice; English shows the code's own words.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "platform/engine/engine.h"
#include "platform/lang/language.h"
#include "platform/storage/settings.h"
#include "platform/ui/rect_transform.h"
#include "scenes/main_menu_scene.h"
#include "scenes/scenes.h"

namespace khela {
namespace {

namespace fs = std::filesystem;
constexpr double kFrame = 1.0 / 60.0;

// The parameter is the index of the scene to load, so the same test body covers both screens.
class LanguageSwitchTest : public ::testing::TestWithParam<int> {
 protected:
  // The process id keeps parallel runs apart, but both parameter cases in one process share the
  // directory. It is emptied first so that a language saved earlier cannot decide the starting
  // one.
  LanguageSwitchTest() : dir_(fs::temp_directory_path() / ("khela-switch-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    EngineOptions o;
    o.dataDir = dir_.string();
    engine_ = std::make_unique<Engine>(o);
    RegisterScenes(*engine_);
    engine_->LoadSceneNow(GetParam());
    engine_->Tick(kFrame);
  }
  ~LanguageSwitchTest() override {
    // The engine goes before its data directory, so it does not shut down over files that have
    // been removed.
    engine_.reset();
    fs::remove_all(dir_);
  }
  void Tap(const char* name) {
    GameObject* o = engine_->Find(name);
    ASSERT_NE(o, nullptr) << name;
    Vec2 at = RectTransform::Of(*o).ScreenCenter();
    engine_->input().FeedPointerPress(at);
    engine_->Tick(kFrame);
    engine_->input().FeedPointerRelease(at);
    engine_->Tick(kFrame);
  }
  // Renders anew on each call and compares whole texts, so it tells what is on screen now and not
  // what an earlier frame painted.
  bool Painted(const std::string& text) {
    DrawList list;
    engine_->Render(list);
    return std::any_of(list.commands.begin(), list.commands.end(), [&](const DrawCommand& c) {
      return c.kind == DrawCommand::Kind::Text && c.text == text;
    });
  }
  fs::path dir_;
  std::unique_ptr<Engine> engine_;
};

TEST_P(LanguageSwitchTest, APressRepaintsTheScreenAtOnceAndKeepsTheChoice) {
  // Each screen's own words, and the switch's captions that never change.
  const char* english = GetParam() == 0 ? "Create an account" : "Have a friend's code?";
  const char* bangla = GetParam() == 0 ? "নতুন অ্যাকাউন্ট খুলুন" : "বন্ধুর কোড আছে?";
  EXPECT_TRUE(Painted(english));
  EXPECT_FALSE(Painted(bangla));
  // On the menu the switch lives in the settings panel behind the gear.
  if (GetParam() == kMainMenuSceneIndex) Tap("SettingsButton");
  Tap("Bangla");
  EXPECT_EQ(engine_->Get<Language>().current(), LanguageId::Bangla);
  EXPECT_TRUE(Painted(bangla));
  EXPECT_FALSE(Painted(english));
  EXPECT_TRUE(Painted("English")) << "each language's button keeps its own name";
  EXPECT_EQ(engine_->Get<Settings>().GetString(Settings::kLanguageKey), "bn");
  Tap("English");
  EXPECT_TRUE(Painted(english));
  EXPECT_TRUE(Painted("বাংলা"));
  EXPECT_EQ(engine_->Get<Settings>().GetString(Settings::kLanguageKey), "en");
}

// Index 0 is the sign-in screen, the same value the test body uses to pick its expected words.
INSTANTIATE_TEST_SUITE_P(SignInAndMenu, LanguageSwitchTest, ::testing::Values(0, kMainMenuSceneIndex));

}  // namespace
}  // namespace khela
