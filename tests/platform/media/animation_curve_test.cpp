#include "platform/media/animation_curve.h"

#include <gtest/gtest.h>

#include "platform/media/ease.h"

namespace khela {
namespace {

TEST(AnimationCurve, HitsKeysAndHoldsOutsideTheRange) {
  AnimationCurve c({{0, 1, 0, 0}, {2, 5, 0, 0}, {3, -1, 0, 0}});
  struct Case { float t, want; };
  for (Case k : {Case{-10, 1}, Case{0, 1}, Case{2, 5}, Case{3, -1}, Case{99, -1}})
    EXPECT_FLOAT_EQ(c.Evaluate(k.t), k.want) << "t=" << k.t;
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1), 0);
  EXPECT_FLOAT_EQ(AnimationCurve({{4, 7, 0, 0}}).Evaluate(0), 7);
}

TEST(AnimationCurve, HermiteBetweenKeys) {
  // Flat ends: the smoothstep 3s^2 - 2s^3, scaled to the value range.
  AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 2, 10);
  EXPECT_FLOAT_EQ(ease.Evaluate(1), 5);
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 10 * 0.15625f);
  EXPECT_FLOAT_EQ(ease.Evaluate(1.5f), 10 * 0.84375f);

  AnimationCurve line = AnimationCurve::Linear(1, 2, 3, 6);
  for (float t : {1.25f, 2.0f, 2.9f}) EXPECT_NEAR(line.Evaluate(t), 2 + 2 * (t - 1), 1e-5) << t;

  // Tangents are slopes in value per second: a steep leaving tangent overshoots early.
  AnimationCurve steep({{0, 0, 0, 4}, {1, 1, 0, 0}});
  // h00*0 + h10*1*4 + h01*1 at s = 0.25: 4 * 0.140625 + 0.15625
  EXPECT_FLOAT_EQ(steep.Evaluate(0.25f), 4 * 0.140625f + 0.15625f);
}

TEST(AnimationCurve, AddKeyKeepsTimeOrder) {
  AnimationCurve c;
  c.AddKey(2, 20);
  c.AddKey(0, 0);
  EXPECT_EQ(c.AddKey(1, 10), 1);
  EXPECT_EQ(c.AddKey(1, 11), 1);  // same time: replaced
  ASSERT_EQ(c.length(), 3);
  EXPECT_FLOAT_EQ(c.keys()[1].value, 11);
  EXPECT_FLOAT_EQ(c.Evaluate(1), 11);
  c.RemoveKey(1);
  EXPECT_EQ(c.length(), 2);
}

TEST(AnimationCurve, SmoothTangentsRemoveTheKink) {
  AnimationCurve c({{0, 0, 0, 0}, {1, 2, 0, 0}, {3, 3, 0, 0}});
  c.SmoothTangents(1);
  EXPECT_FLOAT_EQ(c.keys()[1].inTangent, 1.25f);  // mean of slopes 2 and 0.5
  EXPECT_FLOAT_EQ(c.keys()[1].outTangent, 1.25f);
  // The slope on both sides of the key agrees with the tangent.
  const float h = 1e-3f;
  EXPECT_NEAR((c.Evaluate(1) - c.Evaluate(1 - h)) / h, 1.25f, 0.01f);
  EXPECT_NEAR((c.Evaluate(1 + h) - c.Evaluate(1)) / h, 1.25f, 0.01f);

  c.SmoothTangents(0);
  EXPECT_FLOAT_EQ(c.keys()[0].outTangent, 2);  // the one segment's slope
  c.SmoothTangents(1, 1);
  EXPECT_FLOAT_EQ(c.keys()[1].outTangent, 0);
}

TEST(Ease, EndsAreFixedAndShapesDiffer) {
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::OutElastic); ++e) {
    EXPECT_FLOAT_EQ(ApplyEase(static_cast<Ease>(e), 0), 0) << e;
    EXPECT_NEAR(ApplyEase(static_cast<Ease>(e), 1), 1, 1e-6) << e;
    EXPECT_NEAR(ApplyEase(static_cast<Ease>(e), 0.999f), 1, 0.03f) << e;  // no jump at the end
  }
  struct Case { Ease e; float t, want; };
  for (Case c : {Case{Ease::Linear, 0.3f, 0.3f}, Case{Ease::InQuad, 0.5f, 0.25f}, Case{Ease::OutQuad, 0.5f, 0.75f},
                 Case{Ease::InOutQuad, 0.25f, 0.125f}, Case{Ease::InOutQuad, 0.75f, 0.875f},
                 Case{Ease::InCubic, 0.5f, 0.125f}, Case{Ease::InOutSine, 0.5f, 0.5f}})
    EXPECT_NEAR(ApplyEase(c.e, c.t), c.want, 1e-6) << static_cast<int>(c.e) << " at " << c.t;
  float peak = 0;
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, ApplyEase(Ease::OutBack, i / 100.0f));
  EXPECT_GT(peak, 1.05f);  // overshoots, then settles
  EXPECT_LT(ApplyEase(Ease::InBack, 0.2f), 0);
}

}  // namespace
}  // namespace khela
