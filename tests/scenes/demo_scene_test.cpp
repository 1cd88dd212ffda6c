// The demo scene, worked the way a player works it: pointer presses at the widgets'
// screen positions and typed text, on the engine's fixed clock.
#include <gtest/gtest.h>

#include <set>

#include "platform/engine/engine.h"
#include "platform/media/sprite_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/demo_greeter.h"
#include "scenes/scenes.h"

namespace khela {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Builds a fresh engine for each test with the real scenes registered, and runs one frame before
// any widget is looked up. Input is only queued by the feed calls, so each helper also ticks the
// engine to have it handled.
class DemoSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineOptions o;
    o.screenSize = {540, 960};
    engine_ = std::make_unique<Engine>(o);
    RegisterScenes(*engine_);
    engine_->LoadSceneNow(engine_->SceneIndexByName("Demo"));
    engine_->Tick(kFrame);
  }

  Vec2 CenterOf(const char* name) {
    GameObject* o = engine_->Find(name);
    // An ASSERT cannot be used in a function that returns a value. A missing object is therefore
    // recorded as a failure and the origin returned, so the test goes on without following a null
    // pointer.
    EXPECT_NE(o, nullptr) << name;
    return o ? RectTransform::Of(*o).ScreenCenter() : Vec2{};
  }
  void Tap(Vec2 screen) {
    engine_->input().FeedPointerPress(screen);
    engine_->Tick(kFrame);
    engine_->input().FeedPointerRelease(screen);
    engine_->Tick(kFrame);
  }
  // Names no field: the text goes to whichever field has the focus, so tap the field first.
  void Type(const char* text) {
    engine_->input().FeedText(text);
    engine_->Tick(kFrame);
  }
  std::string Label() { return engine_->Find("greetingLabel")->GetComponent<Text>()->text; }

  std::unique_ptr<Engine> engine_;
};

TEST_F(DemoSceneTest, TypingANameAndTappingGreetShowsTheGreeting) {
  ASSERT_EQ(engine_->activeScene().index, kDemoSceneIndex);
  EXPECT_EQ(Label(), "Who are you?");
  Tap(CenterOf("nameField"));
  Type("Rahim");
  EXPECT_EQ(engine_->Find("nameField")->GetComponent<InputField>()->text(), "Rahim");
  EXPECT_EQ(Label(), "Who are you?");  // nothing happens before the button
  Tap(CenterOf("Greet"));
  EXPECT_EQ(Label(), "Hello, Rahim");

  // A second name replaces the first greeting.
  Tap(CenterOf("nameField"));
  // The field still holds the first name, and one Backspace takes its last letter: "Rahim" becomes
  // "Rahi", and the "a" typed next makes "Rahia". The key is let go before typing so that it is
  // not held through the next frame.
  engine_->input().FeedKeyDown(Key::Backspace);
  engine_->Tick(kFrame);
  engine_->input().FeedKeyUp(Key::Backspace);
  Type("a");
  Tap(CenterOf("Greet"));
  EXPECT_EQ(Label(), "Hello, Rahia");
}

TEST_F(DemoSceneTest, GreetWithoutANameAsksForOne) {
  Tap(CenterOf("Greet"));
  EXPECT_EQ(Label(), "Please type your name");
  // A name made only of spaces counts as no name, just like the empty field above.
  EXPECT_EQ(DemoGreeter::Greeting("   "), "Please type your name");
}

TEST_F(DemoSceneTest, ATapBesideTheButtonDoesNotGreet) {
  Tap(CenterOf("nameField"));
  Type("Karim");
  GameObject* button = engine_->Find("Greet");
  Rect r = RectTransform::Of(*button).ScreenRect();
  // Five pixels left of the button's edge but at its middle height, so only the horizontal bound
  // can reject the tap.
  Tap({r.min.x - 5, r.min.y + r.size.y / 2});
  EXPECT_EQ(Label(), "Who are you?");
  // A non-interactable button swallows the tap.
  button->GetComponent<Button>()->interactable = false;
  // The name typed earlier is still there, so a greeting would appear if the disabled button
  // reacted.
  Tap(CenterOf("Greet"));
  EXPECT_EQ(Label(), "Who are you?");
}

TEST_F(DemoSceneTest, PaintsEveryKindOfSpriteAndTheWidgetTexts) {
  std::set<Sprite::Shape> shapes;
  // Comparing whole sets works both ways: a missing shape fails, and so does a kind not listed
  // here.
  for (auto* s : engine_->FindComponents<SpriteRenderer>()) shapes.insert(s->sprite.shape);
  EXPECT_EQ(shapes, (std::set<Sprite::Shape>{Sprite::Shape::Rectangle, Sprite::Shape::Circle, Sprite::Shape::Wedge,
                                             Sprite::Shape::Polygon, Sprite::Shape::Picture}));
  DrawList list;
  engine_->Render(list);
  std::set<std::string> texts;
  bool textured = false;
  for (const auto& c : list.commands) {
    if (c.kind == DrawCommand::Kind::Text) texts.insert(c.text);
    if (c.texture) textured = true;
  }
  EXPECT_TRUE(textured);
  // Only these four texts are required; further painted texts do not fail the test.
  for (const char* t : {"Khela demo", "Greet", "Who are you?", "Your name"}) EXPECT_TRUE(texts.count(t)) << t;
}

}  // namespace
}  // namespace khela
