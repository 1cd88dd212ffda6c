// Where the menu and the match scene put their pieces on the 1080 x 1920 canvas: nothing
// overlaps, the menu's column keeps a theme spacing between its pieces, and text set to
// shrink stays inside its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "accounts/player_records.h"
#include "platform/engine/draw_list.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/storage/save_store.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/theme.h"
#include "scenes/admin_scene.h"
#include "scenes/board_scene.h"
#include "scenes/main_menu_scene.h"
#include "scenes/scenes.h"
#include "shell/all_canvas.h"
#include "platform/ui/canvas_group.h"
#include "wallet/private_data.h"
#include "support/scratch_engine.h"

namespace khela {
namespace {

constexpr double kFrame = 1.0 / 60.0;
const std::string kWideId = "WMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWM";  // a long, wide id
const std::string kLongName = "Mohammad Rahim Uddin Chowdhury Khan";

bool Overlap(const Rect& a, const Rect& b) {
  return a.min.x < b.Max().x && b.min.x < a.Max().x && a.min.y < b.Max().y && b.min.y < a.Max().y;
}

bool OnCanvas(const Rect& r) { return r.min.x >= 0 && r.min.y >= 0 && r.Max().x <= 1080 && r.Max().y <= 1920; }

struct Screens {
  ScratchEngine engine;

  Screens() {
    RegisterScenes(engine);
    SaveStore& save = engine.Get<SaveStore>();
    save.SetString(save_keys::kPlayerId, kWideId);
    save.SetString("PlayerName", kLongName);
  }
  void Load(int scene) {
    engine.LoadSceneNow(scene);
    for (int i = 0; i < 3; ++i) engine.Tick(kFrame);
  }
  Rect RectOf(const char* path) {
    GameObject* o = engine.Find(path);
    EXPECT_NE(o, nullptr) << path;
    EXPECT_TRUE(o && o->activeInHierarchy()) << path;
    return o ? RectTransform::Of(*o).rect() : Rect{};
  }
  // The painted line showing `text`, which fits its box at the size it is painted in.
  void ExpectPaintedInsideItsBox(const std::string& text) {
    DrawList list;
    engine.Render(list);
    const DrawCommand* line = nullptr;
    for (const DrawCommand& c : list.commands)
      if (c.kind == DrawCommand::Kind::Text && c.text == text) line = &c;
    ASSERT_NE(line, nullptr) << text;
    EXPECT_LE(engine.Get<TextMetrics>().Width(line->text, line->fontSize, line->bold), line->rect.size.x + 0.5f)
        << text;
  }
};

// The shell's name and id: clear of the way back on the match scene and of the balance,
// on both scenes.
TEST(ScreenLayoutTest, TheNameAndIdStayClearOfTheTopBarsButtons) {
  Screens s;
  s.Load(kMainMenuSceneIndex);
  struct Case { int scene; std::vector<const char*> others; };
  const Case cases[] = {
      {kMainMenuSceneIndex, {"PrivateData/CoinPanel"}},
      {kBoardSceneIndex, {"CanvasAll/Back", "PrivateData/CoinPanel"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.scene);
    s.Load(k.scene);
    AllCanvas* shell = AllCanvas::Instance(s.engine);
    ASSERT_NE(shell, nullptr);
    ASSERT_EQ(shell->ReturnButton()->activeSelf(), k.scene == kBoardSceneIndex);
    EXPECT_EQ(shell->Name->text, kLongName);
    EXPECT_EQ(shell->PlayerID->text, kWideId);
    for (Text* line : {shell->Name, shell->PlayerID}) {
      Rect r = line->rect();
      EXPECT_TRUE(OnCanvas(r)) << line->gameObject().name();
      for (const char* other : k.others) EXPECT_FALSE(Overlap(r, s.RectOf(other))) << line->text << " / " << other;
      s.ExpectPaintedInsideItsBox(line->text);
    }
  }
}

// The menu's column, top to bottom, each piece at least a small spacing below the one
// above; the own id row's wide id fits beside its copy button, which copies all of it.
TEST(ScreenLayoutTest, TheMenuColumnKeepsItsSpacingAndTheIdFitsBesideItsCopyButton) {
  Screens s;
  s.Load(kMainMenuSceneIndex);
  Rect tiles = s.RectOf("PlayEntries/PlayComputer");
  int shown = 0;
  for (Transform* t : s.engine.Find("PlayEntries")->transform().children()) {
    if (!t->gameObject().activeSelf()) continue;
    ++shown;
    Rect r = RectTransform::Of(t->gameObject()).rect();
    Vec2 lo{std::min(tiles.min.x, r.min.x), std::min(tiles.min.y, r.min.y)};
    Vec2 hi{std::max(tiles.Max().x, r.Max().x), std::max(tiles.Max().y, r.Max().y)};
    tiles = {lo, hi - lo};
  }
  // A complete grid: two rows of two, no hole.
  EXPECT_EQ(shown % 2, 0);
  struct Piece { const char* name; Rect rect; };
  const Piece column[] = {
      {"SettingsButton", s.RectOf("SettingsButton")}, {"ProfileCard", s.RectOf("ProfileCard")},
      {"HeroCard", s.RectOf("HeroCard")},             {"tiles", tiles},
      {"ReferralBox", s.RectOf("ReferralBox")},       {"Down", s.RectOf("CanvasAll/Down")},
  };
  for (size_t i = 0; i + 1 < std::size(column); ++i)
    EXPECT_GE(column[i].rect.min.y - column[i + 1].rect.Max().y, theme::kSpaceS - 0.01f)
        << column[i].name << " over " << column[i + 1].name;
  for (const Piece& p : column) EXPECT_TRUE(OnCanvas(p.rect)) << p.name;
  EXPECT_FALSE(Overlap(s.RectOf("SettingsButton"), s.RectOf("PrivateData/CoinPanel")));

  Rect id = s.RectOf("PlayerIdText");
  EXPECT_FALSE(Overlap(id, s.RectOf("CopyId")));
  s.ExpectPaintedInsideItsBox(kWideId);
  GameObject* copy = s.engine.Find("CopyId");
  ASSERT_NE(copy, nullptr);
  Vec2 at = RectTransform::Of(*copy).ScreenCenter();
  s.engine.input().FeedPointerPress(at);
  s.engine.Tick(kFrame);
  s.engine.input().FeedPointerRelease(at);
  s.engine.Tick(kFrame);
  EXPECT_EQ(s.engine.platform().GetClipboard(), kWideId);
}

}  // namespace
}  // namespace khela

namespace khela {
namespace {

// The administrator's console shows no coins pill; back on the menu it shows again.
TEST(ScreenLayoutTest, TheAdminConsoleHidesTheBalancePillAndTheMenuShowsIt) {
  Screens s;
  s.Load(kMainMenuSceneIndex);
  PrivateData* data = PrivateData::Instance(s.engine);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->canvas->alpha, 1);
  s.Load(kAdminSceneIndex);
  EXPECT_EQ(data->canvas->alpha, 0);
  s.Load(kMainMenuSceneIndex);
  EXPECT_EQ(data->canvas->alpha, 1);
}

}  // namespace
}  // namespace khela
