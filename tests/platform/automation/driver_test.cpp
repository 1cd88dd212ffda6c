// The driver works the screen through the same routing as a player's finger, and says
// why when it cannot.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/camera.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image_widget.h"
#include "scene_fixture.h"

namespace khela::test {
namespace {

// Drives the sign-in screen of DriverScene through Driver and checks both what the widgets did and
// the DriveResult that came back. App time moves on as the driver steps the engine, so durations
// are differences of engine.unscaledTime() and hold to the frame. Successes are judged by effects
// such as form->clicks, a field's text or the active scene, and failures by their message.
// DriverScene's form, login and remember pointers are set anew by Build, so they belong to the
// latest load of scene 0.
TEST_F(DriverScene, ClickPressesAndReleasesThroughTheRouting) {
  std::vector<std::string> seen;
  login->onClick.Add([&] { seen.push_back(engine.Get<EventSystem>().pressed() ? "pressed" : "released"); });
  double before = engine.unscaledTime();
  DriveResult r = driver.Click("LoginButton");
  ASSERT_TRUE(r) << r.message;
  EXPECT_EQ(form->clicks, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"released"}));
  EXPECT_NEAR(engine.unscaledTime() - before, 2 * driver.frameSeconds(), 1e-9) << "a press frame and a release frame";
  // A child path reaches the same button.
  EXPECT_TRUE(driver.Click("Panel/LoginButton"));
  EXPECT_EQ(form->clicks, 2);
}

// One way to put LoginButton out of reach. The change is made to a newly built scene, and the
// reason is searched for inside the driver's message.
struct Obstacle {
  const char* what;
  std::function<void(DriverScene&, Engine&)> arrange;
  const char* reason;
};

TEST_F(DriverScene, ClickFailsWithAReasonAndPressesNothing) {
  const std::vector<Obstacle> cases = {
      {"covered by a later sibling",
       [](DriverScene& s, Engine& e) {
         // Made after the button under the same parent, so it lies on top of it. Its handler
         // writes to the status label, so a press that landed on the shade would show up in the
         // empty-status check below.
         GameObject& shade = e.CreateObject("Shade", *e.Find("Panel"));
         RectTransform::Of(shade).Stretch();
         shade.AddComponent<Button>().onClick.Add([&s] { s.form->status->text = "shade clicked"; });
       },
       "\"LoginButton\" is covered by \"Canvas/Panel/Shade\""},
      {"covered by a canvas sorted above",
       [](DriverScene&, Engine& e) {
         // A second root canvas, sorted above the sign-in canvas. Its plain image has no click
         // handler, which shows that covering the button is enough to stop the click.
         GameObject& top = e.CreateObject("Popup");
         top.AddComponent<Canvas>().sortingOrder = 3;
         GameObject& img = e.CreateObject("Dim", top);
         RectTransform::Of(img).Stretch();
         img.AddComponent<ImageWidget>();
       },
       "\"LoginButton\" is covered by \"Popup/Dim\""},
      {"inactive",
       [](DriverScene&, Engine& e) { e.Find("Panel")->SetActive(false); },
       "\"LoginButton\" is inactive (\"Canvas/Panel\" is hidden)"},
      {"not interactable",
       [](DriverScene& s, Engine&) { s.login->interactable = false; },
       "\"LoginButton\" is not interactable"},
      {"under a group that is not interactable",
       [](DriverScene&, Engine& e) { e.Find("Panel")->AddComponent<CanvasGroup>().interactable = false; },
       "\"LoginButton\" is not interactable (a canvas group above it is not)"},
      {"under a group that lets the pointer through",
       [](DriverScene&, Engine& e) { e.Find("Panel")->AddComponent<CanvasGroup>().blocksRaycasts = false; },
       "\"LoginButton\" does not take the pointer"},
      {"off screen",
       [](DriverScene& s, Engine&) { s.login->rectTransform().anchoredPosition = {540, 5000}; },
       "\"LoginButton\" is off screen"},
      {"disabled",
       [](DriverScene& s, Engine&) { s.login->SetEnabled(false); },
       "\"LoginButton\" is disabled"},
  };
  for (const Obstacle& c : cases) {
    SCOPED_TRACE(c.what);
    Engine& e = engine;
    // A fresh scene for each case.
    e.LoadScene(0);
    // The requested load takes effect in this frame. It must come before arrange, because Build
    // points form and login at new objects and the click count starts again from 0.
    driver.Step();
    c.arrange(*this, e);
    driver.Step();
    DriveResult r = driver.Click("LoginButton");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find(c.reason), std::string::npos) << r.message;
    EXPECT_EQ(form->clicks, 0);
    EXPECT_EQ(form->status->text, "") << "nothing may be pressed";
  }
  // The scene is still that of the last case, with the button disabled. Neither of these two
  // failures depends on it.
  DriveResult missing = driver.Click("NoSuchButton");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.message, "no object \"NoSuchButton\"");
  EXPECT_FALSE(driver.Click("Status").ok) << "a label is not a button";
}

TEST_F(DriverScene, TypingReplacesTheTextCharacterByCharacterAndEndsTheEdit) {
  std::vector<std::string> events;
  form->password->onValueChanged.Add([&](const std::string& t) { events.push_back(t); });
  form->password->onEndEdit.Add([&](const std::string& t) { events.push_back("end " + t); });
  // Sets the old text without an event, so the first "" recorded below can only come from the
  // driver clearing the field.
  form->password->SetTextWithoutNotify("old");
  ASSERT_TRUE(driver.Type("passwordLoginField", "abc"));
  // One event for the clearing, one for each character, then the end of the edit. The events carry
  // the real text, although the field displays a password as bullets.
  EXPECT_EQ(events, (std::vector<std::string>{"", "a", "ab", "abc", "end abc"}));
  EXPECT_FALSE(form->password->isFocused());
  EXPECT_EQ(form->password->DisplayText(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");

  // Through the field's filter: an address takes one '@' and no spaces.
  ASSERT_TRUE(driver.Type("emailLoginField", "a b@c@d.com"));
  EXPECT_EQ(form->email->text(), "ab@cd.com");

  form->email->interactable = false;
  // The refusal has to come before the clearing, or the field would lose the address it holds.
  DriveResult r = driver.Type("emailLoginField", "x");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(form->email->text(), "ab@cd.com");
  EXPECT_FALSE(driver.Type("LoginButton", "x").ok);
}

TEST_F(DriverScene, TogglesReadsWaitsAndKeys) {
  ASSERT_TRUE(driver.SetToggle("Remember", true));
  EXPECT_TRUE(remember->isOn());
  ASSERT_TRUE(driver.SetToggle("Remember", true));  // already on: stays on
  EXPECT_TRUE(remember->isOn());
  ASSERT_TRUE(driver.SetToggle("Remember", false));
  EXPECT_FALSE(remember->isOn());

  // The text component sits on the child object "Caption", so the read has to look below the
  // button.
  EXPECT_EQ(driver.ReadText("LoginButton"), "Login");  // a button reads as its caption

  driver.Type("emailLoginField", "a@b.c");
  driver.Type("passwordLoginField", "nope");
  driver.Click("LoginButton");
  // Login has only set "Checking" so far; its verdict comes through Invoke half a second later.
  // CheckText looks once and does not wait.
  EXPECT_FALSE(driver.CheckText("Status", TextMatch::Equals, "Wrong Password"));
  // Taken after the click, when the half-second timer is already running, so the wait can last no
  // longer than 0.5 s.
  double start = engine.unscaledTime();
  DriveResult r = driver.WaitText("Status", TextMatch::Equals, "Wrong Password", 5);
  ASSERT_TRUE(r) << r.message;
  EXPECT_LT(engine.unscaledTime() - start, 0.5 + 1e-9) << "answered half a second after the click";

  // After a wrong password nothing changes the label again, so this wait runs its full 1.5 s and
  // reports the text it last saw.
  DriveResult late = driver.WaitText("Status", TextMatch::Contains, "Welcome", 1.5);
  EXPECT_FALSE(late.ok);
  EXPECT_EQ(late.message, "timed out after 1.5 s; \"Status\" shows \"Wrong Password\"");

  driver.PressKey(Key::Escape);
  EXPECT_TRUE(driver.CheckActive("Panel", false));
  // Status was not switched off itself. It is inactive through its parent, and the message names
  // the hidden ancestor.
  EXPECT_EQ(driver.CheckActive("Status", true).message, "\"Status\" is inactive (\"Canvas/Panel\" is hidden)");
}

TEST_F(DriverScene, TheRightPasswordLeadsToTheNextScene) {
  driver.Type("emailLoginField", "rahim@khela.test");
  driver.Type("passwordLoginField", "secret");
  driver.Click("LoginButton");
  // The greeting comes after 0.5 s and the load 0.5 s after that, so about 1 s of the 2 s allowed
  // is used.
  DriveResult r = driver.WaitScene(1, 2);
  ASSERT_TRUE(r) << r.message;
  EXPECT_TRUE(driver.CheckActive("MenuRoot", true));
  EXPECT_FALSE(driver.WaitScene(0, 0.25).ok);
}

// Records where presses land in the world.
class TapRecorder : public Component {
 public:
  std::vector<Vec2> taps;

 protected:
  void OnUpdate() override {
    // True in the frame of the press only, so a tap adds a single point; the count of 2 checked
    // below relies on it.
    if (engine().input().PointerPressed())
      taps.push_back(engine().mainCamera()->ScreenToWorld(engine().input().PointerPosition()));
  }
};

TEST_F(DriverScene, TapsLandOnWorldPointsAndObjectPositions) {
  GameObject& cam = engine.CreateObject("Main Camera");
  cam.AddComponent<Camera>().orthographicSize = 8;
  // Off the origin, so that a tap which left out the camera's position would miss: the point (1,
  // 2) lies two units left of the view's centre.
  cam.transform().SetPosition({3, 2});
  auto& rec = cam.AddComponent<TapRecorder>();
  GameObject& token = engine.CreateObject("BlueToken");
  token.transform().SetPosition({4.5f, -1.25f});
  driver.Step();

  driver.Tap(Vec2{1, 2});
  ASSERT_TRUE(driver.Tap("BlueToken"));
  ASSERT_EQ(rec.taps.size(), 2u);
  // The point goes from world to screen and back in floats, hence the tolerance.
  EXPECT_NEAR(rec.taps[0].x, 1, 1e-3f);
  EXPECT_NEAR(rec.taps[0].y, 2, 1e-3f);
  EXPECT_NEAR(rec.taps[1].x, 4.5f, 1e-3f);
  EXPECT_NEAR(rec.taps[1].y, -1.25f, 1e-3f);

  // A widget's position is the centre of its rectangle: tapping a button clicks it.
  ASSERT_TRUE(driver.Tap("LoginButton"));
  // A count of 1 also shows that the two earlier taps did not hit the button.
  EXPECT_EQ(form->clicks, 1);
  EXPECT_FALSE(driver.Tap("Nowhere").ok);
}

}  // namespace
}  // namespace khela::test
