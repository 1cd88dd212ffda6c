/*
 * Checks how the coin entry field is coloured as its text changes, against the balance held by
 * PrivateData. The fixture builds the three components in one engine and links the field to the
 * light before the first tick; the tests then set a balance, type text and compare the field's
 * normal colour.
 */
#include "wallet/coin_red_light.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input_field.h"
#include "wallet/private_data.h"

namespace khela {
namespace {

struct CoinRedLightTest : ::testing::Test {
  Engine engine;
  InputField* field = nullptr;
  CoinRedLight* light = nullptr;
  PrivateData* data = nullptr;
  void SetUp() override {
    GameObject& canvas = engine.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    data = &engine.CreateObject("PrivateData").AddComponent<PrivateData>();
    field = &engine.CreateObject("TEST", canvas).AddComponent<InputField>();
    light = &engine.CreateObject("CoinRedLight").AddComponent<CoinRedLight>();
    light->TEST = field;
    engine.Tick(0.02);
  }
  bool IsGreen() const { return field->colors.normal == light->Green; }
  bool IsRed() const { return field->colors.normal == light->Red; }
};

// Both ends count as green: with 300 coins, 249 and 300 pass while 248 and 301 fail. With 200
// coins the range is empty, so even 200 is red.
TEST_F(CoinRedLightTest, GreenExactlyFrom249UpToTheBalance) {
  data->SetCoin(300);
  struct Case { const char* text; bool green; };
  for (Case c : {Case{"248", false}, Case{"249", true}, Case{"300", true}, Case{"301", false}, Case{"-1", false}}) {
    field->SetText(c.text);  // the field's change event drives the colouring
    EXPECT_EQ(IsGreen(), c.green) << c.text;
    EXPECT_EQ(IsRed(), !c.green) << c.text;
  }
  data->SetCoin(200);
  for (const char* text : {"249", "250", "200"}) {
    field->SetText(text);
    EXPECT_TRUE(IsRed()) << text;
  }
}

TEST_F(CoinRedLightTest, TextThatIsNotAnIntegerChangesNothing) {
  data->SetCoin(300);
  field->SetText("260");
  ASSERT_TRUE(IsGreen());
  // Starting from green makes a partial parse visible: reading "26a" as 26 or "2.5" as 2 would
  // fall below 249 and turn the field red.
  for (const char* text : {"", "26a", "2.5"}) {
    field->SetText(text);
    EXPECT_TRUE(IsGreen()) << text;
  }
}

}  // namespace
}  // namespace khela
