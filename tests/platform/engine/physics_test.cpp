/*
 * Places box and circle colliders on objects and checks what casts and point queries find. Queries
 * run directly after the setup, with no tick in between, so moving, turning, scaling or disabling
 * a collider has to show in the very next query. Destruction is the exception and is checked after
 * a tick.
 */
#include <gtest/gtest.h>

#include "fixture.h"

namespace khela {
namespace {

class PhysicsTest : public ::testing::Test {
 protected:
  // The size is the full width and height around the position: size 1 at x = 5 spans 4.5 to 5.5.
  BoxCollider2D& Box(const char* name, Vec2 pos, Vec2 size) {
    auto& o = e.CreateObject(name);
    o.transform().SetPosition(pos);
    auto& c = o.AddComponent<BoxCollider2D>();
    c.size = size;
    return c;
  }
  CircleCollider2D& Circle(const char* name, Vec2 pos, float r) {
    auto& o = e.CreateObject(name);
    o.transform().SetPosition(pos);
    auto& c = o.AddComponent<CircleCollider2D>();
    c.radius = r;
    return c;
  }
  Engine e;
};

TEST_F(PhysicsTest, BoxCastAtAPointFindsTheFirstColliderAndIgnoresDisabledOnes) {
  auto& under = Box("under", {0, 0}, {1, 1});
  auto& over = Circle("over", {0.2f, 0}, 0.5f);
  Box("far", {5, 5}, {1, 1});
  // A zero direction and distance turn the cast into an overlap test in place. The probe spans
  // 0.05 to 0.15 on both axes, which lies inside both shapes.
  Hit2D hit = e.physics().BoxCast({0.1f, 0.1f}, {0.1f, 0.1f}, 0, {0, 0}, 0);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, &under);  // both touch at distance 0: the one created first
  under.SetEnabled(false);
  EXPECT_EQ(e.physics().BoxCast({0.1f, 0.1f}, {0.1f, 0.1f}, 0, {0, 0}, 0).collider, &over);
  over.gameObject().SetActive(false);
  EXPECT_FALSE(e.physics().BoxCast({0.1f, 0.1f}, {0.1f, 0.1f}, 0, {0, 0}, 0));
  EXPECT_EQ(e.physics().OverlapPoint({5.4f, 5.4f})->gameObject().name(), "far");
  EXPECT_EQ(e.physics().OverlapPoint({5.6f, 5.6f}), nullptr);
}

TEST_F(PhysicsTest, BoxCastSweepsToTheNearestColliderAlongItsDirection) {
  Box("near", {3, 0}, {1, 1});
  Box("nearer", {2, 0}, {1, 1});
  Box("behind", {-3, 0}, {1, 1});
  Box("off-axis", {2, 3}, {1, 1});
  // "near" is created before "nearer", so the right answer has to come from distance and not from
  // creation order.
  Hit2D hit = e.physics().BoxCast({0, 0}, {0.5f, 0.5f}, 0, {1, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider->gameObject().name(), "nearer");
  EXPECT_NEAR(hit.distance, 1.25f, 0.01f);  // leading edge 0.25 meets face at 1.5
  // The two hits are the boxes ahead. "off-axis" starts at y = 2.5 while the probe reaches only y
  // = 0.25, and "behind" lies against the direction.
  EXPECT_EQ(e.physics().BoxCastAll({0, 0}, {0.5f, 0.5f}, 0, {1, 0}, 10).size(), 2u);
  EXPECT_FALSE(e.physics().BoxCast({0, 0}, {0.5f, 0.5f}, 0, {1, 0}, 1.0f));  // too short
  // Turned 45 degrees the probe's corner reaches further: it touches sooner.
  Hit2D turned = e.physics().BoxCast({0, 0}, {0.5f, 0.5f}, 45, {1, 0}, 10);
  // Half the diagonal is 0.25 * 1.414 = 0.354, so contact comes at about 1.15 instead of 1.25.
  EXPECT_LT(turned.distance, hit.distance - 0.05f);
}

TEST_F(PhysicsTest, CollidersFollowTheirObjectsRotationAndScale) {
  auto& bar = Box("bar", {0, 0}, {4, 0.2f});
  EXPECT_FALSE(e.physics().OverlapPoint({0, 1.5f}));
  // Lying flat the bar reaches only y = 0.1; upright it reaches y = 2 and covers the point.
  bar.transform().SetRotation(90);
  EXPECT_EQ(e.physics().OverlapPoint({0, 1.5f}), &bar);
  auto& dot = Circle("dot", {10, 0}, 0.5f);
  dot.transform().SetLocalScale({3, 3});
  // The scaled radius is 0.5 * 3 = 1.5, so the circle ends at x = 11.5; unscaled it would end at
  // 10.5 and miss.
  EXPECT_EQ(e.physics().OverlapPoint({11.2f, 0}), &dot);
}

TEST_F(PhysicsTest, DestroyedCollidersLeaveTheRegistry) {
  auto& b = Box("b", {0, 0}, {1, 1});
  e.Destroy(b.gameObject());
  e.Tick(test::kFrame);
  EXPECT_EQ(e.physics().ColliderCount(), 0u);
  EXPECT_FALSE(e.physics().OverlapPoint({0, 0}));
}

}  // namespace
}  // namespace khela
