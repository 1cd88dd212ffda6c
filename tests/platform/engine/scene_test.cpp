#include <gtest/gtest.h>

#include "fixture.h"

namespace khela {
namespace {

using test::Journal;
using test::RunFrames;
using Lines = std::vector<std::string>;

// A kept singleton in the way the app's persistent shell is: the first instance keeps
// itself across scenes; a later duplicate (brought by a reloaded scene) destroys itself.
class Keeper : public Component {
 public:
  static inline Keeper* instance = nullptr;
  int state = 0;
  void OnStart() override {
    gameObject().KeepAcrossScenes();
    if (instance && instance != this) {
      engine().Destroy(gameObject());
      return;
    }
    instance = this;
  }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Keeper::instance = nullptr;
    e.RegisterScene(0, "First", [this](Engine& en) {
      en.CreateObject("Keeper").AddComponent<Keeper>();
      en.CreateObject("FirstOnly").AddComponent<Journal>(&log, "first");
    });
    e.RegisterScene(1, "Second", [this](Engine& en) {
      auto& a = en.CreateObject("SecondOnly");
      a.AddComponent<Journal>(&log, "second");
      // A reference set while building is visible to OnCreate of anything in the scene.
      en.CreateObject("Peer").AddComponent<Journal>(&log, en.Find("SecondOnly") ? "peer-sees" : "peer-blind");
    });
    e.sceneLoaded.Add([this](int index) { loaded.push_back(index); });
  }
  Lines log;  // outlives the engine, whose teardown still journals
  Engine e;
  std::vector<int> loaded;
};

TEST_F(SceneTest, LoadHappensAtTheEndOfTheFrameAndDestroysWhatIsNotKept) {
  e.LoadSceneNow(0);
  RunFrames(e, 1);
  ASSERT_NE(Keeper::instance, nullptr);
  Keeper* first = Keeper::instance;
  first->state = 42;

  class Loader : public Component {
   public:
    bool* sawOld;
    explicit Loader(bool* out) : sawOld(out) {}
    void OnUpdate() override {
      if (engine().time().frameCount == 2) {
        engine().LoadScene("Second");
        *sawOld = engine().Find("FirstOnly") != nullptr;  // still here until the frame ends
      }
    }
  };
  bool sawOld = false;
  auto& loader = e.CreateObject("Loader").AddComponent<Loader>(&sawOld);
  Ref<Loader> loaderRef(loader);
  log.clear();
  RunFrames(e, 1);
  EXPECT_TRUE(sawOld);
  EXPECT_EQ(e.activeScene().index, 1);
  EXPECT_EQ(e.activeScene().name, "Second");
  EXPECT_EQ(loaded, (std::vector<int>{0, 1}));
  EXPECT_EQ(e.Find("FirstOnly"), nullptr);
  EXPECT_FALSE(loaderRef);
  EXPECT_NE(e.Find("Keeper"), nullptr);
  EXPECT_EQ(Keeper::instance, first);
  EXPECT_EQ(first->state, 42);
  // The old scene went away before the new one's objects were created and enabled.
  EXPECT_EQ(log, (Lines{"first:update", "first:late", "first:disable", "first:destroy", "second:create",
                        "second:enable", "peer-sees:create", "peer-sees:enable"}));
}

TEST_F(SceneTest, AKeptObjectsLaterDuplicateDestroysItselfAndTheFirstKeepsItsState) {
  e.LoadSceneNow(0);
  RunFrames(e, 1);
  Keeper* first = Keeper::instance;
  first->state = 7;
  e.LoadScene(0);  // reload: brings a second Keeper
  RunFrames(e, 1);
  EXPECT_EQ(e.FindAllWithTag("Untagged").size(), 3u);  // Keeper, its duplicate, FirstOnly
  RunFrames(e, 1);  // the duplicate starts, sees the instance and destroys itself
  int keepers = 0;
  for (GameObject* o : e.RootObjects()) keepers += o->name() == "Keeper";
  EXPECT_EQ(keepers, 1);
  EXPECT_EQ(Keeper::instance, first);
  EXPECT_EQ(first->state, 7);
}

TEST_F(SceneTest, LastRequestInAFrameWinsAndUnknownScenesAreRefused) {
  e.LoadSceneNow(0);
  LogCapture logs;
  Log::SetStderr(false);
  e.LoadScene(7);
  e.LoadScene("Nowhere");
  Log::SetStderr(true);
  EXPECT_TRUE(logs.Contains("Scene 7 is not registered", LogLevel::Error));
  e.LoadScene(1);
  e.LoadScene(0);
  RunFrames(e, 1);
  EXPECT_EQ(e.activeScene().index, 0);
  EXPECT_EQ(loaded, (std::vector<int>{0, 0}));
}

}  // namespace
}  // namespace khela
