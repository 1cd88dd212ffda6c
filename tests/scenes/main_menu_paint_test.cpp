// What the main menu paints: the ad units' status lines are kept for scripts and
// support but never painted over the menu.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/draw_list.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/text.h"
#include "scenes/main_menu_scene.h"
#include "support/scratch_engine.h"

namespace khela {
namespace {

TEST(MainMenuPaintTest, TheAdUnitsStatusLinesAreHeldButNotPainted) {
  ScratchEngine engine;
  engine.RegisterScene(kMainMenuSceneIndex, kMainMenuSceneName, BuildMainMenuScene);
  engine.LoadSceneNow(kMainMenuSceneIndex);
  for (int i = 0; i < 3; ++i) engine.Tick(1.0 / 60.0);
  const std::string lines[] = {"Ad Loaded: Rewarded_Android", "Ad service ready"};
  const char* names[] = {"RewardedLog", "AdsLog"};
  for (int i = 0; i < 2; ++i) {
    GameObject* o = engine.Find(names[i]);
    ASSERT_NE(o, nullptr) << names[i];
    ASSERT_TRUE(o->activeInHierarchy()) << "scripts read it";
    o->GetComponent<Text>()->text = lines[i];
  }
  DrawList list;
  engine.Render(list);
  bool paintsText = false;
  for (const DrawCommand& c : list.commands) {
    if (c.kind != DrawCommand::Kind::Text) continue;
    paintsText = true;
    for (const std::string& line : lines) EXPECT_NE(c.text, line);
  }
  EXPECT_TRUE(paintsText) << "the menu's own text is painted";
}

}  // namespace
}  // namespace khela
