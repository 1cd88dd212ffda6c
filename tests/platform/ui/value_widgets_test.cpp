// Sliders and toggles: values stay in range, events tell every change.
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/toggle_group.h"
#include "ui_fixture.h"

namespace khela::test {
namespace {

class ValueWidgets : public UiTest {};

TEST_F(ValueWidgets, ASliderClampsRoundsAndReportsOnlyChanges) {
  Slider& s = Add<Slider>("DownloadPrograssView", {540, 960}, {1000, 60});
  std::vector<float> seen;
  s.onValueChanged.Add([&](float v) { seen.push_back(v); });
  s.SetRange(0, 100);
  s.SetValue(42.5f);
  s.SetValue(150);
  s.SetValue(150);  // already at the top: no event
  s.SetValue(-3);
  EXPECT_EQ(seen, (std::vector<float>{42.5f, 100, 0}));

  s.SetValue(42.5f);
  s.SetWholeNumbers(true);  // re-rounds the held value
  s.SetValue(7.4f);
  EXPECT_FLOAT_EQ(s.value(), 7);
  s.SetRange(10, 20);  // narrows under the value
  EXPECT_FLOAT_EQ(s.value(), 10);
  EXPECT_EQ(seen, (std::vector<float>{42.5f, 100, 0, 42.5f, 43, 7, 10}));
}

TEST_F(ValueWidgets, DraggingASliderSetsTheValueUnderThePointer) {
  Slider& s = Add<Slider>("Volume", {540, 960}, {1000, 60});  // x from 40 to 1040
  s.SetRange(0, 10);
  s.SetWholeNumbers(true);
  Press({40 + 250, 960});
  EXPECT_FLOAT_EQ(s.value(), 3);  // 2.5 rounds to 3 (half away from zero)
  engine.input().FeedPointerMove(ToScreen({40 + 800, 960}));
  Frame();
  EXPECT_FLOAT_EQ(s.value(), 8);
  engine.input().FeedPointerMove(ToScreen({5000, 960}));  // far past the end
  Frame();
  EXPECT_FLOAT_EQ(s.value(), 10);
  Release({5000, 960});
}

TEST_F(ValueWidgets, ATogglesClickFlipsItAndAGroupKeepsOneOn) {
  GameObject& panel = Add("Pay", {540, 960}, {1080, 400}).gameObject();
  ToggleGroup& group = panel.AddComponent<ToggleGroup>();
  Toggle& bkash = Add<Toggle>("BkashToggle", {300, 200}, {100, 100}, &panel);
  Toggle& nagad = Add<Toggle>("NagadToggle", {700, 200}, {100, 100}, &panel);
  std::vector<std::string> events;
  bkash.onValueChanged.Add([&](bool on) { events.push_back(on ? "bkash on" : "bkash off"); });
  nagad.onValueChanged.Add([&](bool on) { events.push_back(on ? "nagad on" : "nagad off"); });

  Tap({300, 960});
  EXPECT_TRUE(bkash.isOn());
  bkash.SetGroup(&group);
  nagad.SetGroup(&group);
  Tap({700, 960});
  EXPECT_TRUE(nagad.isOn());
  EXPECT_FALSE(bkash.isOn());
  Tap({700, 960});  // the one that is on cannot be clicked off
  EXPECT_TRUE(nagad.isOn());
  group.allowSwitchOff = true;
  Tap({700, 960});
  EXPECT_FALSE(group.AnyTogglesOn());
  EXPECT_EQ(events, (std::vector<std::string>{"bkash on", "bkash off", "nagad on", "nagad off"}));
}

}  // namespace
}  // namespace khela::test
