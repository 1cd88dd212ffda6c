// The small helpers scenes hang on interface and board objects, on the fixed clock:
// a sprite that covers the view, canvas-group switches, the empty-list placeholder, one
// live toggle of a set, copying a label, and the show / hide / play one-liners.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/camera.h"
#include "platform/engine/game_object.h"
#include "platform/engine/platform_hooks.h"
#include "platform/media/animator.h"
#include "platform/media/sprite_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_fixture.h"
#include "shell/canvas_group_switch.h"
#include "shell/copy_code.h"
#include "shell/full_screen_sprite.h"
#include "shell/object_switches.h"
#include "shell/toggle_synce.h"

namespace khela::test {
namespace {

// The expectations together fix the scale as the larger of view width / sprite width and view
// height / sprite height. In the first row the view is 5.625 by 10 units and the sprite 2 by 2,
// giving 2.8125 and 5; the scale is 5 and the picture shows 10 by 10, cropped at the sides.
TEST(FullScreenSpriteTest, CoversTheViewWithOneScaleAndCropsTheLongerSide) {
  struct Case {
    Vec2 screen;
    float orthographicSize;
    Vec2 sprite;
    Vec2 scaleBefore;
  };
  const Case cases[] = {
      {{1080, 1920}, 5, {2, 2}, {1, 1}},      // portrait, square picture: height decides
      {{1080, 1920}, 5, {1, 10}, {3, 0.5f}},  // a tall picture: width decides; the old scale goes
      {{1920, 1080}, 5, {4, 2}, {1, 1}},      // landscape
      {{1920, 1080}, 2, {40, 1}, {2, 2}},     // a wide strip already bigger than the view
  };
  for (const Case& c : cases) {
    EngineOptions o;
    o.screenSize = c.screen;
    Engine e(o);
    e.CreateObject("Main Camera").AddComponent<Camera>().orthographicSize = c.orthographicSize;
    GameObject& back = e.CreateObject("Backdrop");
    back.AddComponent<SpriteRenderer>(Sprite::Rectangle(), c.sprite);
    // Set before the component is added, to prove that the result replaces the old scale and is
    // not multiplied by it.
    back.transform().SetLocalScale(c.scaleBefore);
    back.AddComponent<FullScreenSprite>();
    e.Tick(kFrame);

    Vec2 k = back.transform().localScale();
    // The orthographic size is half the height of the view; the width follows from the screen's
    // aspect ratio.
    float viewH = 2 * c.orthographicSize, viewW = viewH * c.screen.x / c.screen.y;
    EXPECT_FLOAT_EQ(k.x, k.y) << "never stretched";
    Vec2 shown{c.sprite.x * k.x, c.sprite.y * k.y};
    // The small slack absorbs float rounding on the side that fits exactly.
    EXPECT_GE(shown.x, viewW * 0.9999f);
    EXPECT_GE(shown.y, viewH * 0.9999f);
    // The side that decides fits exactly: no bigger than it must be.
    EXPECT_NEAR(std::min(shown.x / viewW, shown.y / viewH), 1.0f, 1e-4f);
  }
}

TEST(FullScreenSpriteTest, WithoutASpriteOrACameraTheScaleStays) {
  // Each pass takes away one thing: with a camera the object has no SpriteRenderer, and without a
  // camera it has one. The uneven scale {2, 3} would show up any uniform scale written over it.
  for (bool withCamera : {true, false}) {
    Engine e;
    if (withCamera) e.CreateObject("Main Camera").AddComponent<Camera>();
    GameObject& o = e.CreateObject("Decoration");
    if (!withCamera) o.AddComponent<SpriteRenderer>();
    o.transform().SetLocalScale({2, 3});
    o.AddComponent<FullScreenSprite>();
    e.Tick(kFrame);
    EXPECT_EQ(o.transform().localScale(), (Vec2{2, 3})) << withCamera;
  }
}

// A button on a switched panel, over a button that fills the screen.
class CanvasGroupSwitchTest : public UiTest {
 protected:
  // Both buttons lie under the point {540, 960}. The panel spans 140 to 940 across and 560 to 1360
  // along the other axis, so {400, 400} inside it is that same point. One tap therefore tells
  // which of the two receives the pointer.
  CanvasGroupSwitchTest() {
    Add<Button>("Under", {540, 960}, {1080, 1920}).onClick.Add([this] { clicks.push_back("Under"); });
    panel = &Add("Panel", {540, 960}, {800, 800}).gameObject();
    Add<Button>("PanelButton", {400, 400}, {400, 200}, panel).onClick.Add([this] { clicks.push_back("Panel"); });
  }
  GameObject* panel;
  std::vector<std::string> clicks;
};

TEST_F(CanvasGroupSwitchTest, OffHidesThePanelAndLetsThePointerThroughOnBringsItBack) {
  CanvasGroupSetUp& setUp = panel->AddComponent<CanvasGroupSetUp>();
  ActiveAmination& animation = panel->AddComponent<ActiveAmination>();
  // Either component is the switch; each is tried on a panel switched by the other.
  struct Step {
    bool on;
    bool byAnimation;
    float alpha;
    const char* clicked;
  };
  // The rows cover on and off through both components. The panel starts switched on, so the first
  // row already makes a change.
  const Step steps[] = {{false, false, 0, "Under"}, {true, true, 1, "Panel"},
                        {false, true, 0, "Under"}, {true, false, 1, "Panel"}};
  for (const Step& s : steps) {
    if (s.byAnimation) animation.SetActive(s.on);
    else setUp.SetActive(s.on);
    Transform* button = panel->transform().Find("PanelButton");
    // Read at the child button, since the group sits on the panel and has to act on what is below
    // it.
    CanvasGroup::Effect effect = CanvasGroup::On(button->gameObject());
    EXPECT_EQ(effect.alpha, s.alpha);
    EXPECT_EQ(effect.interactable, s.on);
    clicks.clear();
    Tap({540, 960});
    EXPECT_EQ(clicks, std::vector<std::string>{s.clicked}) << s.on << s.byAnimation;
  }
  EXPECT_EQ(panel->GetComponents<CanvasGroup>().size(), 1u) << "both switch the one group";
}

// The watcher compares the container with the placeholder on each frame, so whatever another
// script does to the placeholder lasts only until the next tick. It sits on an object of its own,
// so hiding the placeholder does not stop it.
TEST(ActiveAminationTest, ThePlaceholderShowsExactlyWhileTheContainerIsEmpty) {
  Engine e;
  GameObject& list = e.CreateObject("Requests");
  GameObject& empty = e.CreateObject("NothingHere");
  empty.SetActive(false);
  ActiveAmination& a = e.CreateObject("Watcher").AddComponent<ActiveAmination>();
  a.Contaner = &list;
  a.rEFRASS = &empty;
  e.Tick(kFrame);
  EXPECT_TRUE(empty.activeSelf()) << "an empty list";
  GameObject& row = e.CreateObject("Row", list);
  e.Tick(kFrame);
  EXPECT_FALSE(empty.activeSelf()) << "a row arrived";
  empty.SetActive(true);  // someone else shows it: the next frame puts it right
  e.Tick(kFrame);
  EXPECT_FALSE(empty.activeSelf());
  e.Destroy(row);
  // Two frames: one for the destroyed row to leave the container, and one for the watcher to see
  // that it is empty.
  e.Tick(kFrame);
  e.Tick(kFrame);
  EXPECT_TRUE(empty.activeSelf()) << "the last row went";
}

// Three toggles side by side, centred at 180, 540 and 900 across the screen and at 960 on the
// other axis, which is where the taps below aim.
class ToggleSynceTest : public UiTest {
 protected:
  ToggleSynceTest() {
    set = &Add("Choices", {540, 960}, {1080, 600}).gameObject();
    const char* names[] = {"Bkash", "Nagad", "Rocket"};
    for (int i = 0; i < 3; ++i) toggles.push_back(&Add<Toggle>(names[i], {180.0f + 360 * i, 300}, {200, 200}, set));
    toggles[2]->gameObject().SetActive(false);  // a hidden one belongs to the set too
    sync = &set->AddComponent<ToggleSynce>();
    // The fixture never fills the toggle list; the component has gathered its own children, the
    // hidden one included, by the end of this frame.
    Frame();
  }
  std::vector<bool> Enabled() const {
    std::vector<bool> out;
    // Reads the component's own flag and not whether its object is active, so the hidden third
    // toggle can still count as enabled.
    for (Toggle* t : toggles) out.push_back(t->enabled());
    return out;
  }
  GameObject* set;
  std::vector<Toggle*> toggles;
  ToggleSynce* sync;
};

TEST_F(ToggleSynceTest, ChangeLeavesOnlyTheChosenToggleLive) {
  ASSERT_EQ(sync->toggle.size(), 3u);
  sync->Change(toggles[1]);
  EXPECT_EQ(Enabled(), (std::vector<bool>{false, true, false}));
  Tap({180, 960});  // the first one no longer reacts
  EXPECT_FALSE(toggles[0]->isOn());
  Tap({540, 960});
  EXPECT_TRUE(toggles[1]->isOn());
  sync->Change(toggles[2]);
  EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, true}));
  // Null matches none of the toggles, so all of them are switched off.
  sync->Change(nullptr);
  EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false}));
}

TEST(CopyCodeTest, CopiesTheLabelAsItReadsNow) {
  Engine e;
  e.platform().SetClipboard("before");
  CopyCode& copy = e.CreateObject("CopyButton").AddComponent<CopyCode>();
  // Text_ is still unset here, and the call must leave the clipboard as it was.
  copy.Copy();
  EXPECT_EQ(e.platform().GetClipboard(), "before") << "no label: nothing copied";
  Text& code = e.CreateObject("RoomCode").AddComponent<Text>("K7Q2");
  copy.Text_ = &code;
  // Changed after the label was assigned: a copy taken at assignment would put K7Q2 on the
  // clipboard.
  code.text = "ROOM 9F3A";
  copy.Copy();
  EXPECT_EQ(e.platform().GetClipboard(), "ROOM 9F3A");
}

TEST(ObjectSwitchesTest, DisableHidesOnceEnableKeepsShowingAnimationPlayerPlays) {
  Engine e;
  GameObject& a = e.CreateObject("A");
  GameObject& b = e.CreateObject("B");
  GameObject& gone = e.CreateObject("Gone");
  GameObject& helpers = e.CreateObject("Helpers");
  DisableObject& disable = helpers.AddComponent<DisableObject>();
  disable.Disable = &a;
  Enable& enable = helpers.AddComponent<Enable>();
  enable.List = {&b, &gone};
  // The list keeps its entry for the destroyed object, so each tick has to get past it while still
  // showing b.
  e.Destroy(gone);
  b.SetActive(false);
  e.Tick(kFrame);
  EXPECT_TRUE(b.activeSelf()) << "Enable shows what was hidden";
  // Takes effect within the call; no tick is needed before the check.
  disable.DisableOb();
  EXPECT_FALSE(a.activeSelf());
  b.SetActive(false);
  e.Tick(kFrame);
  EXPECT_TRUE(b.activeSelf()) << "every frame";

  Animator& animator = helpers.AddComponent<Animator>();
  AnimationPlayer& player = helpers.AddComponent<AnimationPlayer>();
  player.PlayAnimation("Spin");
  player.PlayAnimation("Rest");
  EXPECT_EQ(animator.stateHistory(), (std::vector<std::string>{"Spin", "Rest"}));
}

}  // namespace
}  // namespace khela::test
