#include <gtest/gtest.h>

#include "fixture.h"

namespace khela {
namespace {

using test::Journal;
using test::RunFrames;
using Lines = std::vector<std::string>;

TEST(Lifecycle, HooksRunInOrderAcrossAnObjectsLife) {
  Lines log;  // outlives the engine, whose teardown still journals
  Engine e;
  auto& obj = e.CreateObject("a");
  obj.AddComponent<Journal>(&log);
  EXPECT_EQ(log, (Lines{"create", "enable"}));
  RunFrames(e, 2);
  EXPECT_EQ(log, (Lines{"create", "enable", "start", "update", "late", "update", "late"}));
  log.clear();
  obj.SetActive(false);
  RunFrames(e, 1);
  obj.SetActive(true);
  RunFrames(e, 1);
  EXPECT_EQ(log, (Lines{"disable", "enable", "update", "late"}));  // no second create or start
  log.clear();
  e.Destroy(obj);
  EXPECT_TRUE(log.empty());  // destruction waits for the end of the frame
  RunFrames(e, 1);
  // The object still gets its last update and late update in the frame that destroys it, and is
  // disabled before the destroy hook.
  EXPECT_EQ(log, (Lines{"update", "late", "disable", "destroy"}));
}

// The child is active itself; its parent's state is what holds back even the create hook.
TEST(Lifecycle, AComponentOnAnInactiveObjectWaitsForActivation) {
  Lines log;  // outlives the engine, whose teardown still journals
  Engine e;
  auto& parent = e.CreateObject("parent");
  parent.SetActive(false);
  auto& child = e.CreateObject("child", parent);
  child.AddComponent<Journal>(&log);
  RunFrames(e, 2);
  EXPECT_TRUE(log.empty());
  parent.SetActive(true);
  EXPECT_EQ(log, (Lines{"create", "enable"}));
  RunFrames(e, 1);
  EXPECT_EQ(log, (Lines{"create", "enable", "start", "update", "late"}));
}

// Disabled before its first frame, the component has been created but not started. Start then runs
// once, in the first frame after it is enabled again.
TEST(Lifecycle, DisabledComponentGetsNoUpdatesAndStartWaits) {
  Lines log;  // outlives the engine, whose teardown still journals
  Engine e;
  auto& j = e.CreateObject("a").AddComponent<Journal>(&log);
  j.SetEnabled(false);
  RunFrames(e, 2);
  EXPECT_EQ(log, (Lines{"create", "enable", "disable"}));
  j.SetEnabled(true);
  RunFrames(e, 1);
  EXPECT_EQ(log, (Lines{"create", "enable", "disable", "enable", "start", "update", "late"}));
}

TEST(Lifecycle, DestroyingAParentDestroysChildrenAndRefsTurnNull) {
  Lines log;  // outlives the engine, whose teardown still journals
  Engine e;
  auto& parent = e.CreateObject("parent");
  auto& child = e.CreateObject("child", parent);
  auto& j = child.AddComponent<Journal>(&log, "child");
  Ref<GameObject> childRef(child);
  Ref<Journal> compRef(j);
  e.Destroy(parent);
  EXPECT_TRUE(childRef);  // still there until the frame ends
  const Journal* asPointer = compRef;  // a Ref reads as the pointer it holds
  EXPECT_EQ(asPointer, &j);
  EXPECT_TRUE(compRef == &j);
  RunFrames(e, 1);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(compRef);
  asPointer = compRef;  // and as null once the object is gone, however it is read
  EXPECT_EQ(asPointer, nullptr);
  EXPECT_TRUE(compRef == nullptr);
  EXPECT_EQ(compRef.operator->(), nullptr);
  EXPECT_EQ(log.back(), "child:destroy");
  EXPECT_EQ(e.ObjectCount(), 0u);
}

// Lookups accept a bare name, a path from a root object, a path relative to a transform, or a tag.
TEST(Lifecycle, FindSeesActiveLivingObjectsByNamePathAndTag) {
  Engine e;
  auto& board = e.CreateObject("Board");
  auto& paths = e.CreateObject("PrivateWaypoints", board);
  auto& blue = e.CreateObject("PrivateBlueWaypoints", paths);
  blue.SetTag("Path");
  auto& hidden = e.CreateObject("Hidden");
  hidden.SetActive(false);

  EXPECT_EQ(e.Find("PrivateBlueWaypoints"), &blue);
  EXPECT_EQ(e.Find("Board/PrivateWaypoints/PrivateBlueWaypoints"), &blue);
  EXPECT_EQ(board.transform().Find("PrivateWaypoints/PrivateBlueWaypoints"), &blue.transform());
  EXPECT_EQ(e.Find("Board/Nope"), nullptr);
  EXPECT_EQ(e.FindWithTag("Path"), &blue);
  EXPECT_EQ(e.Find("Hidden"), nullptr);
  EXPECT_NE(board.transform().Find("PrivateWaypoints"), nullptr);

  // Turning off the middle object hides blue as well, although blue's own flag is untouched.
  paths.SetActive(false);
  EXPECT_EQ(e.Find("PrivateBlueWaypoints"), nullptr);
  EXPECT_EQ(e.FindWithTag("Path"), nullptr);
  paths.SetActive(true);
  e.Destroy(blue);
  EXPECT_EQ(e.Find("PrivateBlueWaypoints"), nullptr);  // marked for destruction: no longer found
}

class Spawner : public Component {
 public:
  Lines* log;
  explicit Spawner(Lines* l) : log(l) {}
  void OnUpdate() override {
    // Tied to frame 1, so it spawns a single object however many frames run.
    if (engine().time().frameCount == 1) engine().CreateObject("late").AddComponent<test::Journal>(log, "late");
  }
};

TEST(Lifecycle, ComponentsAddedDuringUpdateStartNextFrame) {
  Lines log;  // outlives the engine, whose teardown still journals
  Engine e;
  e.CreateObject("s").AddComponent<Spawner>(&log);
  RunFrames(e, 1);
  // Create and enable ran inside the spawning update, but the newcomer gets no start, update or
  // late update in that frame.
  EXPECT_EQ(log, (Lines{"late:create", "late:enable"}));
  RunFrames(e, 1);
  EXPECT_EQ(log, (Lines{"late:create", "late:enable", "late:start", "late:update", "late:late"}));
}

// A per-engine system a component reaches as it is destroyed.
struct Ends {
  explicit Ends(Engine&) {}
  Lines seen;
};
class ReportsItsEnd : public Component {
 protected:
  void OnDestroy() override { engine().Get<Ends>().seen.push_back(gameObject().name()); }
};

TEST(Lifecycle, EndingTheSceneTreeDestroysEveryObjectWhileTheSystemsLive) {
  Engine e;
  e.RegisterScene(1, "Next", [](Engine& engine) { engine.CreateObject("next"); });
  auto& root = e.CreateObject("root");
  root.AddComponent<ReportsItsEnd>();
  e.CreateObject("child", root).AddComponent<ReportsItsEnd>();
  Ends& ends = e.Get<Ends>();
  RunFrames(e, 1);
  e.LoadScene(1);  // asked for, not yet loaded
  e.EndSceneTree();
  EXPECT_EQ(ends.seen, (Lines{"root", "child"}));
  EXPECT_EQ(&e.Get<Ends>(), &ends) << "a system went with the tree";
  EXPECT_EQ(e.ObjectCount(), 0u);
  RunFrames(e, 1);
  EXPECT_EQ(e.ObjectCount(), 0u) << "the scene asked for before the end was loaded after it";
  e.EndSceneTree();  // nothing left to end
  EXPECT_EQ(ends.seen.size(), 2u);
}

class FixedCounter : public Component {
 public:
  int steps = 0;
  void OnFixedUpdate() override { ++steps; }
};

TEST(Lifecycle, FixedStepsFollowGameTime) {
  Engine e;  // fixed step 0.02 s
  auto& f = e.CreateObject("f").AddComponent<FixedCounter>();
  RunFrames(e, 60);  // 1 s
  // 1 s of game time at 0.02 s a step is 50 steps. At half speed the next 60 frames are 0.5 s of
  // game time, 25 more, hence 75.
  EXPECT_EQ(f.steps, 50);
  e.SetTimeScale(0.5);
  RunFrames(e, 60);
  EXPECT_EQ(f.steps, 75);
}

}  // namespace
}  // namespace khela
