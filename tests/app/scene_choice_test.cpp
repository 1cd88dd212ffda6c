/*
 * Checks how a scene given as text becomes the index of a scene registered with the engine.
 * ChooseScene accepts an index or a name, and ChooseSceneForBoardMode accepts only the board's
 * index passed to it; both return -1 and explain in error when they refuse.
 */
#include "app/scene_choice.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"

namespace khela {
namespace {

TEST(ChooseScene, ByIndexOrNameDefaultingToTheLowest) {
  Engine engine;
  std::string error;
  EXPECT_EQ(ChooseScene(engine, "", error), -1) << "nothing registered";
  auto none = [](Engine&) {};
  // The highest index is registered first, so picking the first registered scene would not pass
  // for picking the lowest.
  engine.RegisterScene(9, "Demo", none);
  engine.RegisterScene(1, "MainMenu", none);
  engine.RegisterScene(2, "Match", none);
  // Names match by exact case, and a number must fill the whole text, so 9x is not read as 9.
  struct Case {
    const char* choice;
    int want;
  } cases[] = {
      {"", 1}, {"9", 9}, {"2", 2}, {"Demo", 9}, {"MainMenu", 1},
      {"5", -1}, {"demo", -1}, {"9x", -1}, {"-1", -1},
  };
  for (const auto& c : cases) {
    error.clear();
    EXPECT_EQ(ChooseScene(engine, c.choice, error), c.want) << c.choice;
    if (c.want < 0) {
      EXPECT_NE(error.find(std::string("no scene ") + c.choice), std::string::npos) << error;
      EXPECT_NE(error.find("9 \"Demo\""), std::string::npos) << error;
    }
  }
}

TEST(ChooseScene, ABoardModeOpensTheBoardAndRefusesAnyOtherScene) {
  Engine engine;
  std::string error;
  auto none = [](Engine&) {};
  EXPECT_EQ(ChooseSceneForBoardMode(engine, "", 2, error), -1) << "no board registered";
  EXPECT_NE(error.find("needs the board scene"), std::string::npos) << error;
  // With scene 0 present, an empty choice must give the board's 2 and not the lowest index.
  engine.RegisterScene(0, "SignIn", none);
  engine.RegisterScene(1, "MainMenu", none);
  engine.RegisterScene(2, "Match", none);
  struct Case {
    const char* choice;
    int want;
    const char* says;  // part of the reason when refused
  } cases[] = {
      {"", 2, ""},          {"2", 2, ""},
      {"Match", 2, ""},     {"0", -1, "plays on the board scene (--scene 2), not on scene 0"},
      {"MainMenu", -1, "not on scene MainMenu"}, {"7", -1, "no scene 7"},
  };
  for (const auto& c : cases) {
    error.clear();
    EXPECT_EQ(ChooseSceneForBoardMode(engine, c.choice, 2, error), c.want) << c.choice;
    if (c.want < 0) {
      EXPECT_NE(error.find(c.says), std::string::npos) << c.choice << ": " << error;
    }
  }
}

}  // namespace
}  // namespace khela
