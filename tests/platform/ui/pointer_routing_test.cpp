// Where a press goes: the top-most widget that stops the pointer, across canvases and
// canvas groups; and when a button's click fires.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image_widget.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

namespace khela::test {
namespace {

class PointerRouting : public UiTest {
 protected:
  Button& MakeButton(const std::string& name, Vec2 centre, Vec2 size, GameObject* parent = nullptr) {
    Button& b = Add<Button>(name, centre, size, parent);
    b.onClick.Add([this, name] { clicks.push_back(name); });
    return b;
  }
  std::vector<std::string> clicks;
};

TEST_F(PointerRouting, APressGoesToTheTopMostWidgetThatStopsThePointer) {
  MakeButton("Back", {500, 500}, {400, 400});
  Button& front = MakeButton("Front", {500, 500}, {200, 200});  // later sibling: painted on top
  Tap({500, 500});
  EXPECT_EQ(clicks, (std::vector<std::string>{"Front"}));

  // Outside the front button but inside the back one.
  Tap({350, 350});
  EXPECT_EQ(clicks, (std::vector<std::string>{"Front", "Back"}));

  // An inactive button is not there at all; a label that does not stop the pointer lets it through.
  front.gameObject().SetActive(false);
  Text& label = Add<Text>("Label", {500, 500}, {400, 100});
  label.raycastTarget = false;
  Tap({500, 500});
  EXPECT_EQ(clicks.back(), "Back");

  // A label that does stop it swallows the press: it belongs to no button.
  label.raycastTarget = true;
  clicks.clear();
  Tap({500, 500});
  EXPECT_TRUE(clicks.empty());
}

TEST_F(PointerRouting, ALabelInsideAButtonPassesThePressToTheButton) {
  Button& b = MakeButton("Play", {500, 500}, {400, 200});
  Add<Text>("Caption", {200, 100}, {300, 100}, &b.gameObject()).text = "Play";
  Tap({500, 500});
  EXPECT_EQ(clicks, (std::vector<std::string>{"Play"}));
}

TEST_F(PointerRouting, CanvasesAreSearchedByTheirSortingOrder) {
  // Created first but sorted above the default canvas.
  GameObject& popupRoot = engine.CreateObject("PopupCanvas");
  Canvas& popup = popupRoot.AddComponent<Canvas>();
  popup.sortingOrder = 10;
  MakeButton("Under", {500, 500}, {300, 300});
  MakeButton("Over", {500, 500}, {300, 300}, &popupRoot);
  Tap({500, 500});
  EXPECT_EQ(clicks, (std::vector<std::string>{"Over"}));

  popup.sortingOrder = -1;
  Tap({500, 500});
  EXPECT_EQ(clicks, (std::vector<std::string>{"Over", "Under"}));
}

TEST_F(PointerRouting, CanvasGroupsDecideWhetherThePointerStopsAndWhetherWidgetsReact) {
  MakeButton("Below", {500, 500}, {400, 400});
  GameObject& overlay = Add("Overlay", {500, 500}, {600, 600}).gameObject();
  Add<ImageWidget>("Shade", {300, 300}, {600, 600}, &overlay);
  Button& covering = MakeButton("Covering", {300, 300}, {200, 200}, &overlay);
  CanvasGroup& group = overlay.AddComponent<CanvasGroup>();

  // A group that neither blocks nor reacts: the press falls through to what lies below.
  group.alpha = 0;
  group.interactable = false;
  group.blocksRaycasts = false;
  Tap({500, 500});
  EXPECT_EQ(clicks, (std::vector<std::string>{"Below"}));

  // Blocking but not interactable: the covering button is hit and does nothing, and
  // nothing below it hears the press either.
  group.blocksRaycasts = true;
  clicks.clear();
  Tap({500, 500});
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(covering.IsInteractable());

  // Interactable again: the covering button reacts.
  group.interactable = true;
  Tap({500, 500});
  EXPECT_EQ(clicks, (std::vector<std::string>{"Covering"}));

  // A disabled group component has no effect at all.
  group.interactable = false;
  group.SetEnabled(false);
  Tap({500, 500});
  EXPECT_EQ(clicks, (std::vector<std::string>{"Covering", "Covering"}));
}

TEST_F(PointerRouting, AButtonClicksOnReleaseOverItselfOnly) {
  Button& a = MakeButton("A", {300, 500}, {200, 200});
  MakeButton("B", {700, 500}, {200, 200});

  Press({300, 500});
  EXPECT_TRUE(a.IsPressed());
  EXPECT_TRUE(clicks.empty()) << "a press alone is no click";
  Frame(5);  // held
  Release({700, 500});
  EXPECT_TRUE(clicks.empty()) << "released over another button";
  EXPECT_FALSE(a.IsPressed());

  Press({700, 900});  // empty space
  Release({300, 500});
  EXPECT_TRUE(clicks.empty()) << "went down outside any button";

  Press({300, 500});
  Frame(3);
  Release({310, 520});
  EXPECT_EQ(clicks, (std::vector<std::string>{"A"}));

  // Made non-interactable while held: no click.
  Press({300, 500});
  a.interactable = false;
  Release({300, 500});
  EXPECT_EQ(clicks.size(), 1u);

  // Non-interactable from the start: nothing; and a disabled component does not react.
  Tap({300, 500});
  a.interactable = true;
  a.SetEnabled(false);
  Tap({300, 500});
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(PointerRouting, IsPointerOverWidgetFollowsWhatStopsThePointer) {
  EventSystem& es = engine.Get<EventSystem>();
  GameObject& panel = Add<ImageWidget>("Panel", {540, 300}, {400, 200}).gameObject();
  engine.input().FeedPointerMove(ToScreen({540, 300}));
  Frame();
  EXPECT_TRUE(es.IsPointerOverWidget());
  panel.AddComponent<CanvasGroup>().blocksRaycasts = false;
  EXPECT_FALSE(es.IsPointerOverWidget());
  engine.input().FeedPointerMove(ToScreen({540, 1500}));
  Frame();
  panel.GetComponent<CanvasGroup>()->blocksRaycasts = true;
  EXPECT_FALSE(es.IsPointerOverWidget());
}

TEST_F(PointerRouting, PaintingFollowsHierarchyAndSortingOrder) {
  GameObject& topRoot = engine.CreateObject("Top");
  topRoot.AddComponent<Canvas>().sortingOrder = 5;
  Add<ImageWidget>("OnTop", {100, 100}, {10, 10}, &topRoot).color = Color(0, 0, 1);
  Add<ImageWidget>("First", {100, 100}, {10, 10}).color = Color(1, 0, 0);
  auto& parent = Add<ImageWidget>("Second", {100, 100}, {10, 10});
  parent.color = Color(0, 1, 0);
  Add<ImageWidget>("Child", {5, 5}, {10, 10}, &parent.gameObject()).color = Color(1, 1, 0);
  GameObject& faded = Add<ImageWidget>("Faded", {100, 100}, {10, 10}).gameObject();
  faded.AddComponent<CanvasGroup>().alpha = 0.5f;
  faded.GetComponent<ImageWidget>()->color = Color(1, 0, 1);

  DrawList dl;
  engine.Render(dl);
  std::vector<Color> painted;
  for (auto& cmd : dl.commands)
    for (size_t i = 0; i < cmd.vertices.size(); i += 3) {
      Color c = cmd.vertices[i].color;
      if (painted.empty() || !(painted.back() == c)) painted.push_back(c);
    }
  EXPECT_EQ(painted, (std::vector<Color>{Color(1, 0, 0), Color(0, 1, 0), Color(1, 1, 0), Color(1, 0, 1, 0.5f),
                                         Color(0, 0, 1)}));
}

}  // namespace
}  // namespace khela::test
