/*
 * Checks the balance holder that outlives scene changes: one instance for each engine, which keeps
 * its value and its display when a later scene builds another. Scenes 0 and 1 both build a full
 * balance display and scene 2 builds nothing, so tests choose whether a load brings a duplicate.
 * Loads asked for with LoadScene are followed by ticks before the result is read.
 */
#include "wallet/private_data.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"

namespace khela {
namespace {

// A scene with the balance display: a canvas group and its label.
void BuildCoinScene(Engine& engine) {
  GameObject& root = engine.CreateObject("CoinCanvas");
  root.AddComponent<Canvas>();
  CanvasGroup& group = root.AddComponent<CanvasGroup>();
  group.alpha = 0;
  // The label is a child of the root that carries PrivateData, so the two stay together when the
  // root outlives its scene.
  GameObject& label = engine.CreateObject("CoinText", root);
  PrivateData& data = root.AddComponent<PrivateData>();
  data.canvas = &group;
  data.CoinText = &label.AddComponent<Text>();
}

struct PrivateDataTest : ::testing::Test {
  Engine engine;
  void SetUp() override {
    engine.RegisterScene(0, "Zero", BuildCoinScene);
    engine.RegisterScene(1, "One", BuildCoinScene);
    engine.RegisterScene(2, "Two", [](Engine&) {});
    engine.LoadSceneNow(0);
    engine.Tick(0.02);
  }
};

TEST_F(PrivateDataTest, AssignmentShowsAndKeepsTheValue) {
  PrivateData* data = PrivateData::Instance(engine);
  ASSERT_NE(data, nullptr);
  data->SetCoin(-5);
  EXPECT_EQ(data->CoinText->text, "-5");
  EXPECT_EQ(data->Coin(), -5);
  data->SetCoin(1234567);
  EXPECT_EQ(data->CoinText->text, "1234567");
  EXPECT_EQ(&data->CoinText->transform(), data->CoinLocation());
}

TEST_F(PrivateDataTest, DuplicateFromReloadedSceneRemovesItselfAndFirstKeepsBalance) {
  PrivateData* first = PrivateData::Instance(engine);
  first->SetCoin(77);
  engine.LoadScene(1);
  engine.Tick(0.02);
  engine.Tick(0.02);
  EXPECT_EQ(PrivateData::Instance(engine), first);
  // Instance alone would not reveal a duplicate that stayed in the scene, so the components are
  // counted too.
  EXPECT_EQ(engine.FindComponents<PrivateData>().size(), 1u);
  EXPECT_EQ(first->Coin(), 77);
  EXPECT_EQ(first->CoinText->text, "77");
}

TEST_F(PrivateDataTest, DisplayShownOnEveryLaterSceneButNotHiddenByScene0) {
  PrivateData* data = PrivateData::Instance(engine);
  EXPECT_EQ(data->canvas->alpha, 0);  // scene 0 leaves it as it was
  engine.LoadScene(2);
  engine.Tick(0.02);
  EXPECT_EQ(data->canvas->alpha, 1);
  // A value that is neither 0 nor 1 shows whether returning to scene 0 writes the alpha at all, be
  // it to hide or to show.
  data->canvas->alpha = 0.5f;
  engine.LoadScene(0);
  engine.Tick(0.02);
  engine.Tick(0.02);
  EXPECT_EQ(PrivateData::Instance(engine), data);
  EXPECT_EQ(data->canvas->alpha, 0.5f);
}

TEST(PrivateDataLifetime, EachEngineHasItsOwnAndADestroyedOneIsForgotten) {
  Engine a, b;
  a.RegisterScene(0, "Zero", BuildCoinScene);
  b.RegisterScene(0, "Zero", BuildCoinScene);
  a.LoadSceneNow(0);
  b.LoadSceneNow(0);
  a.Tick(0.02);
  b.Tick(0.02);
  ASSERT_NE(PrivateData::Instance(a), nullptr);
  ASSERT_NE(PrivateData::Instance(a), PrivateData::Instance(b));
  // The lookup follows a tick, so the destruction has been carried out; the other engine's
  // instance must be unaffected.
  a.Destroy(PrivateData::Instance(a)->gameObject());
  a.Tick(0.02);
  EXPECT_EQ(PrivateData::Instance(a), nullptr);
  EXPECT_NE(PrivateData::Instance(b), nullptr);
}

}  // namespace
}  // namespace khela
