#pragma once
// 2D probes over colliders. A collider takes part while it is enabled and its object is
// active. Shapes follow their object's world position, rotation and scale.
#include <optional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace khela {

class Collider2D : public Component {
 public:
  Vec2 offset;  // in the object's local space
  bool isTrigger = false;

  // The collider's shape in world space, as an oriented box or a circle.
  struct Shape {
    bool circle = false;
    Vec2 center;
    Vec2 halfSize;      // box
    float rotation = 0; // box, degrees
    float radius = 0;   // circle
  };
  virtual Shape WorldShape() const = 0;
  bool OverlapPoint(Vec2 world) const;
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1, 1};
  Shape WorldShape() const override;
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
  Shape WorldShape() const override;
};

struct Hit2D {
  Collider2D* collider = nullptr;
  Vec2 point;          // where the cast shape's centre was at first contact
  float distance = 0;  // how far along the direction it had travelled
  explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
 public:
  // The first collider (in creation order) that contains the point.
  Collider2D* OverlapPoint(Vec2 world) const;
  std::vector<Collider2D*> OverlapPointAll(Vec2 world) const;
  // Sweeps a box of `size` turned by `angle` degrees from `origin` along `direction` for
  // `distance` units and returns the first collider it touches: the nearest, and among
  // colliders touched at the same distance the one created first. A distance of 0 is an
  // overlap test at the origin.
  Hit2D BoxCast(Vec2 origin, Vec2 size, float angle, Vec2 direction, float distance) const;
  std::vector<Hit2D> BoxCastAll(Vec2 origin, Vec2 size, float angle, Vec2 direction, float distance) const;
  // A ray is a box cast of zero size.
  Hit2D Raycast(Vec2 origin, Vec2 direction, float distance) const;

  // Registry, kept by the engine.
  void Add(Collider2D* c) { colliders_.push_back(c); }
  void RemoveDestroyed();
  size_t ColliderCount() const { return colliders_.size(); }

 private:
  std::vector<Collider2D*> colliders_;
};

// Shape overlap used by the probes; exposed for tests.
bool ShapesOverlap(const Collider2D::Shape& a, const Collider2D::Shape& b);

}  // namespace khela
