// Panels opened over a screen: they paint above it, take every press and key while they
// are the top, Escape closes the top one; Tab walks the focus and Enter presses the
// default button.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layer.h"
#include "ui_fixture.h"

namespace khela::test {
namespace {

constexpr Color kUnderColour{0.1f, 0.2f, 0.3f, 1};
constexpr Color kPanelColour{0.9f, 0.8f, 0.7f, 1};

class Layers : public UiTest {
 protected:
  Button& MakeButton(const std::string& name, Vec2 centre, Vec2 size, GameObject* parent = nullptr) {
    Button& b = Add<Button>(name, centre, size, parent);
    b.onClick.Add([this, name] { clicks.push_back(name); });
    return b;
  }
  // A panel object (a layer) filling part of the canvas, with a background.
  Layer& MakeLayer(const std::string& name, Vec2 centre, Vec2 size, GameObject* parent = nullptr) {
    GameObject& o = Add(name, centre, size, parent).gameObject();
    Add<ImageWidget>(name + "Back", {size.x / 2, size.y / 2}, size, &o).color = kPanelColour;
    return o.AddComponent<Layer>();
  }
  void Key(khela::Key k, bool shift = false) {
    if (shift) engine.input().FeedKeyDown(Key::Shift);
    engine.input().FeedKeyDown(k);
    Frame();
    engine.input().FeedKeyUp(k);
    if (shift) engine.input().FeedKeyUp(Key::Shift);
    Frame();
  }
  EventSystem& events() { return engine.Get<EventSystem>(); }
  std::vector<std::string> clicks;
};

TEST_F(Layers, APressOverAnOpenLayerNeverReachesWhatLiesUnderIt) {
  // The screen: a big button, and on a second canvas sorted above it a small one.
  MakeButton("Under", {540, 960}, {1000, 1800});
  GameObject& hudRoot = engine.CreateObject("Hud");
  hudRoot.AddComponent<Canvas>().sortingOrder = 10;
  MakeButton("HudButton", {900, 1800}, {200, 200}, &hudRoot);
  // The layer is created before a later sibling that covers it in hierarchy order.
  Layer& layer = MakeLayer("Dialog", {540, 960}, {600, 600});
  MakeButton("DialogOk", {300, 100}, {300, 120}, &layer.gameObject());
  MakeButton("LaterSibling", {540, 960}, {900, 900});

  struct Case {
    Vec2 point;
    const char* clicked;  // nullptr: nothing takes the press
  } cases[] = {
      {{540, 760}, "DialogOk"},  // the layer's own button (canvas 390..690, 700..820)
      {{540, 1100}, nullptr},    // the layer's background, over LaterSibling and Under
      {{100, 100}, nullptr},     // outside the layer, over Under
      {{900, 1800}, nullptr},    // over the higher canvas's button
  };
  for (const Case& c : cases) {
    clicks.clear();
    Tap(c.point);
    EXPECT_EQ(clicks, c.clicked ? std::vector<std::string>{c.clicked} : std::vector<std::string>{})
        << c.point.x << "," << c.point.y;
    EXPECT_TRUE(events().Raycast(ToScreen(c.point))) << "game code sees the pointer as taken";
  }

  layer.Close();
  Frame();
  const Case after[] = {{{540, 1100}, "LaterSibling"}, {{100, 100}, "Under"}, {{900, 1800}, "HudButton"}};
  for (const Case& c : after) {
    clicks.clear();
    Tap(c.point);
    EXPECT_EQ(clicks, std::vector<std::string>{c.clicked});
  }
}

TEST_F(Layers, AnOpenLayerPaintsAboveEveryCanvasAndTheLastOpenedOnTop) {
  Layer& first = MakeLayer("First", {540, 960}, {600, 600});
  Add<ImageWidget>("Later", {540, 960}, {900, 900}).color = kUnderColour;
  GameObject& hudRoot = engine.CreateObject("Hud");
  hudRoot.AddComponent<Canvas>().sortingOrder = 10;
  Add<ImageWidget>("HudBox", {540, 960}, {100, 100}, &hudRoot).color = Color(0, 1, 0, 1);
  Layer& second = MakeLayer("Second", {540, 960}, {300, 300});
  second.gameObject().SetActive(false);
  Frame();
  second.gameObject().SetActive(true);  // opened after the first
  Frame(30);                            // both have eased in

  DrawList dl;
  engine.Render(dl);
  // Paint order is the order of vertices over all commands; a box is six of them.
  auto indexOf = [&](Color c, int nth) {
    int seen = 0, at = 0;
    for (const DrawCommand& cmd : dl.commands)
      for (size_t i = 0; i < cmd.vertices.size(); ++i, ++at)
        if (i % 6 == 0 && cmd.vertices[i].color == c && seen++ == nth) return at;
    return -1;
  };
  int under = indexOf(kUnderColour, 0), hud = indexOf(Color(0, 1, 0, 1), 0);
  int firstPanel = indexOf(kPanelColour, 0), secondPanel = indexOf(kPanelColour, 1);
  ASSERT_GE(under, 0);
  ASSERT_GE(hud, 0);
  ASSERT_GE(secondPanel, 0);
  EXPECT_LT(under, firstPanel) << "a later sibling paints under the open layer";
  EXPECT_LT(hud, firstPanel) << "a canvas sorted higher paints under the open layer too";
  EXPECT_LT(firstPanel, secondPanel) << "the last opened layer is on top";
  EXPECT_EQ(engine.Get<LayerStack>().Top(), &second);
  EXPECT_EQ(first.stackIndex(), 0);
  EXPECT_EQ(second.stackIndex(), 1);
}

TEST_F(Layers, EscapeClosesOnlyTheTopLayerAndItsOwnHandlerRunsWhenGiven) {
  Layer& bottom = MakeLayer("Bottom", {540, 960}, {800, 800});
  Layer& busy = MakeLayer("Busy", {540, 960}, {700, 700});
  busy.closesOnEscape = false;
  busy.gameObject().SetActive(false);
  Layer& picker = MakeLayer("Picker", {540, 960}, {600, 600});
  int cancels = 0;
  picker.onEscape = [&] {
    ++cancels;
    picker.Close();
  };
  Frame();

  Key(Key::Escape);
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(picker.gameObject().activeSelf());
  EXPECT_TRUE(bottom.gameObject().activeSelf()) << "one Escape closes one layer";
  EXPECT_EQ(engine.Get<LayerStack>().Top(), &bottom);

  busy.gameObject().SetActive(true);
  Key(Key::Escape);
  EXPECT_TRUE(busy.gameObject().activeSelf()) << "a layer that must not be dismissed stays";
  EXPECT_TRUE(bottom.gameObject().activeSelf()) << "and Escape does not reach the one under it";
  busy.Close();

  Key(Key::Escape);
  EXPECT_FALSE(bottom.gameObject().activeSelf());
  EXPECT_EQ(engine.Get<LayerStack>().Top(), nullptr);
  // With no layer open the key is left to the game.
  engine.input().FeedKeyDown(Key::Escape);
  Frame();
  EXPECT_FALSE(events().TookKey(Key::Escape));
}

TEST_F(Layers, TheTopLayerTakesTheKeysFromAFieldUnderIt) {
  InputField& under = Add<InputField>("UnderField", {540, 300}, {800, 120});
  Layer& dialog = MakeLayer("Dialog", {540, 1200}, {700, 800});
  InputField& inside = Add<InputField>("DialogField", {300, 400}, {500, 120}, &dialog.gameObject());
  dialog.gameObject().SetActive(false);
  Frame();

  Tap({540, 300});
  engine.input().FeedText("ab");
  Frame();
  ASSERT_EQ(under.text(), "ab");

  dialog.gameObject().SetActive(true);
  Frame();
  EXPECT_FALSE(under.isFocused()) << "opening a layer ends the edit under it";
  engine.input().FeedText("cd");
  Frame();
  EXPECT_EQ(under.text(), "ab");
  Key(Key::Tab);
  EXPECT_EQ(events().selected(), &inside) << "Tab stays inside the layer";
  engine.input().FeedText("xy");
  Frame();
  EXPECT_EQ(inside.text(), "xy");
  EXPECT_EQ(under.text(), "ab");
  EXPECT_TRUE(events().HoldsKeyboard());
}

TEST_F(Layers, TabWalksTheInteractableSelectablesInPaintOrderBothWays) {
  InputField& name = Add<InputField>("Name", {540, 1500}, {800, 120});
  InputField& hidden = Add<InputField>("Hidden", {540, 1350}, {800, 120});
  hidden.gameObject().SetActive(false);
  InputField& locked = Add<InputField>("Locked", {540, 1200}, {800, 120});
  locked.interactable = false;
  InputField& email = Add<InputField>("Email", {540, 1050}, {800, 120});
  Button& send = MakeButton("Send", {540, 800}, {600, 140});
  Frame();

  struct Step {
    bool back;
    Selectable* expected;
  } steps[] = {{false, &name}, {false, &email}, {false, &send}, {false, &name}, {true, &send}, {true, &email}};
  for (const Step& s : steps) {
    Key(Key::Tab, s.back);
    EXPECT_EQ(events().selected(), s.expected) << (s.back ? "Shift+Tab to " : "Tab to ")
                                               << (s.expected ? s.expected->gameObject().name() : "");
  }
  EXPECT_TRUE(email.isFocused()) << "a field reached by Tab takes typing";
  engine.input().FeedText("a@b.c");
  Frame();
  EXPECT_EQ(email.text(), "a@b.c");
}

TEST_F(Layers, EnterPressesTheSelectedButtonOrTheDefaultOneOfTheScopeWithTheKeys) {
  GameObject& form = Add("Form", {540, 960}, {1000, 1000}).gameObject();
  FocusScope& scope = form.AddComponent<FocusScope>();
  InputField& field = Add<InputField>("Email", {500, 800}, {800, 120}, &form);
  Button& signIn = MakeButton("SignIn", {500, 500}, {600, 140}, &form);
  MakeButton("Other", {500, 300}, {600, 140}, &form);
  scope.defaultButton = &signIn;
  Frame();

  // Enter in a field ends its edit and presses the default button.
  std::vector<std::string> ended;
  field.onEndEdit.Add([&](const std::string& t) { ended.push_back(t); });
  Tap({540, 1260});
  engine.input().FeedText("me");
  Frame();
  Key(Key::Return);
  EXPECT_EQ(ended, std::vector<std::string>{"me"});
  EXPECT_EQ(clicks, std::vector<std::string>{"SignIn"});
  EXPECT_EQ(events().lastClicked(), &signIn);

  // A button chosen by Tab is the one Enter presses.
  clicks.clear();
  Key(Key::Tab);  // nothing selected: the field
  Key(Key::Tab);  // SignIn
  Key(Key::Tab);  // Other
  Key(Key::Return);
  EXPECT_EQ(clicks, std::vector<std::string>{"Other"});

  // An open layer has the keys: its own default, not the form's.
  Layer& dialog = MakeLayer("Dialog", {540, 960}, {600, 600});
  Button& ok = MakeButton("DialogOk", {300, 100}, {300, 140}, &dialog.gameObject());
  dialog.defaultButton = &ok;
  Frame();
  clicks.clear();
  Key(Key::Return);
  EXPECT_EQ(clicks, std::vector<std::string>{"DialogOk"});

  // A default button that cannot be pressed is not pressed.
  ok.interactable = false;
  clicks.clear();
  Key(Key::Return);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(Layers, ALayerEasesInAndItsPictureEasesOutAfterItClosed) {
  Layer& dialog = MakeLayer("Dialog", {540, 960}, {600, 600});
  dialog.scrim = Color::Clear();
  Frame();
  auto panelTop = [&]() -> float {
    DrawList dl;
    engine.Render(dl);
    float top = 1e9f;
    for (const DrawCommand& c : dl.commands)
      for (const DrawVertex& v : c.vertices)
        if (v.color.r == kPanelColour.r && v.color.g == kPanelColour.g) top = std::min(top, v.pos.y);
    return top == 1e9f ? -1.0f : top;
  };
  float opening = panelTop();
  Frame(30);
  float open = panelTop();
  EXPECT_NEAR(open, 960 - 300, 0.01f) << "at rest where its layout puts it";
  EXPECT_GT(opening, open) << "it slides up into place while it opens";

  dialog.Close();
  Frame();
  EXPECT_GT(panelTop(), open) << "right after closing its picture is still there, sliding away";
  Frame(30);
  EXPECT_EQ(panelTop(), -1) << "and then it is gone";
}

}  // namespace
}  // namespace khela::test
