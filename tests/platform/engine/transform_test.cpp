/*
 * Builds small object trees and checks how local and world placement convert into each other, and
 * what reparenting does to placement, sibling order and activity. No frame is run, so each effect
 * must be there as soon as the call returns.
 */
#include <gtest/gtest.h>

#include "fixture.h"

namespace khela {
namespace {

void ExpectNear(Vec2 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
}

TEST(Transform, WorldPlacementComposesThroughParents) {
  Engine e;
  auto& parent = e.CreateObject("p");
  parent.transform().SetPosition({10, 0});
  parent.transform().SetLocalRotation(90);
  parent.transform().SetLocalScale({2, 2});
  auto& child = e.CreateObject("c", parent);
  child.transform().SetLocalPosition({1, 0});
  // Scale, then rotation, then offset: (1, 0) becomes (2, 0), turns to (0, 2) and lands at (10,
  // 2).
  ExpectNear(child.transform().position(), {10, 2});
  EXPECT_FLOAT_EQ(child.transform().rotation(), 90);
  child.transform().SetPosition({0, 0});
  // The way back: (0, 0) - (10, 0) = (-10, 0), turned by -90 degrees is (0, 10), halved is (0, 5).
  ExpectNear(child.transform().localPosition(), {0, 5});
  ExpectNear(parent.transform().InverseTransformPoint(parent.transform().TransformPoint({3, -4})), {3, -4});
}

TEST(Transform, ReparentingKeepsWorldPlacementAndRefusesCycles) {
  Engine e;
  auto& a = e.CreateObject("a");
  a.transform().SetPosition({5, 5});
  auto& b = e.CreateObject("b");
  b.transform().SetPosition({1, 1});
  b.transform().SetParent(&a.transform());
  ExpectNear(b.transform().position(), {1, 1});
  ExpectNear(b.transform().localPosition(), {-4, -4});
  a.transform().SetParent(&b.transform());  // would make a cycle
  EXPECT_EQ(a.transform().parent(), nullptr);
  auto& c = e.CreateObject("c", a);
  c.transform().SetAsFirstSibling();
  EXPECT_EQ(a.transform().GetChild(0), &c.transform());
  // b was the only child at index 0 until c moved in front of it.
  EXPECT_EQ(b.transform().GetSiblingIndex(), 1);
}

TEST(Transform, MovingUnderAnInactiveParentDeactivates) {
  // Declared before the engine so that it outlives it, as Journal keeps a pointer to it.
  std::vector<std::string> log;
  Engine e;
  auto& hidden = e.CreateObject("hidden");
  hidden.SetActive(false);
  auto& o = e.CreateObject("o");
  o.AddComponent<test::Journal>(&log);
  o.transform().SetParent(&hidden.transform());
  EXPECT_FALSE(o.activeInHierarchy());
  EXPECT_EQ(log.back(), "disable");
}

}  // namespace
}  // namespace khela
