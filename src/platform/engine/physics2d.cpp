/*
 * Answers overlap and sweep queries against the registered colliders by reducing each to a
 * world-space shape, a rotated box or a circle. Shapes are computed afresh from the transform on
 * each query, so there is no cached geometry to refresh after a move. Point queries and box casts
 * both rest on ShapesOverlap, and a ray is a box cast of zero size. Touching counts as overlapping
 * throughout.
 */
#include "platform/engine/physics2d.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"

namespace khela {
namespace {

bool Participates(const Collider2D* c) { return c->isActiveAndEnabled(); }

// Box corners in world space.
void Corners(const Collider2D::Shape& s, Vec2 out[4]) {
  Vec2 h = s.halfSize;
  Vec2 local[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
  for (int i = 0; i < 4; ++i) out[i] = s.center + local[i].Rotated(s.rotation);
}

void Project(const Vec2* pts, int n, Vec2 axis, float& lo, float& hi) {
  lo = hi = pts[0].Dot(axis);
  for (int i = 1; i < n; ++i) {
    float d = pts[i].Dot(axis);
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
}

bool BoxBox(const Collider2D::Shape& a, const Collider2D::Shape& b) {
  Vec2 ca[4], cb[4];
  Corners(a, ca);
  Corners(b, cb);
  // Two convex shapes are apart exactly when an edge normal separates their projections. Opposite
  // sides of a box share a normal, so two axes per box are enough.
  Vec2 axes[4] = {Vec2{1, 0}.Rotated(a.rotation), Vec2{0, 1}.Rotated(a.rotation), Vec2{1, 0}.Rotated(b.rotation),
                  Vec2{0, 1}.Rotated(b.rotation)};
  for (Vec2 axis : axes) {
    float a0, a1, b0, b1;
    Project(ca, 4, axis, a0, a1);
    Project(cb, 4, axis, b0, b1);
    if (a1 < b0 || b1 < a0) return false;
  }
  return true;
}

bool BoxCircle(const Collider2D::Shape& box, const Collider2D::Shape& circle) {
  // Turning the circle's centre into the box's own frame makes the box axis-aligned, so clamping
  // finds its nearest point.
  Vec2 local = (circle.center - box.center).Rotated(-box.rotation);
  Vec2 nearest{std::clamp(local.x, -box.halfSize.x, box.halfSize.x), std::clamp(local.y, -box.halfSize.y, box.halfSize.y)};
  return (local - nearest).Length() <= circle.radius;
}

float BoundingRadius(const Collider2D::Shape& s) { return s.circle ? s.radius : s.halfSize.Length(); }

// Distance from p to the segment a..b.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float len2 = ab.Dot(ab);
  // A segment of zero length would divide by zero, so it is treated as the point a.
  float t = len2 > 0 ? std::clamp((p - a).Dot(ab) / len2, 0.0f, 1.0f) : 0.0f;
  return (p - (a + ab * t)).Length();
}

}  // namespace

bool ShapesOverlap(const Collider2D::Shape& a, const Collider2D::Shape& b) {
  // Most pairs are far apart: rule them out by bounding circles before the exact test.
  if ((a.center - b.center).Length() > BoundingRadius(a) + BoundingRadius(b)) return false;
  if (a.circle && b.circle) return (a.center - b.center).Length() <= a.radius + b.radius;
  if (a.circle) return BoxCircle(b, a);
  if (b.circle) return BoxCircle(a, b);
  return BoxBox(a, b);
}

bool Collider2D::OverlapPoint(Vec2 world) const {
  Shape point;
  point.center = world;
  return ShapesOverlap(WorldShape(), point);
}

Collider2D::Shape BoxCollider2D::WorldShape() const {
  const Transform& t = transform();
  Vec2 scale = t.lossyScale();
  Shape s;
  s.center = t.TransformPoint(offset);
  // A mirrored object has a negative scale; the half size must stay positive, or the clamp in
  // BoxCircle would get its bounds reversed.
  s.halfSize = {std::fabs(size.x * scale.x) / 2, std::fabs(size.y * scale.y) / 2};
  s.rotation = t.rotation();
  return s;
}

Collider2D::Shape CircleCollider2D::WorldShape() const {
  const Transform& t = transform();
  Vec2 scale = t.lossyScale();
  Shape s;
  s.circle = true;
  s.center = t.TransformPoint(offset);
  // A circle can't become an ellipse, so the larger axis wins: radius 1 under scale (2, -3) gives
  // 3.
  s.radius = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
  return s;
}

Collider2D* Physics2D::OverlapPoint(Vec2 world) const {
  // With several colliders under the point, the first in list order is returned.
  for (Collider2D* c : colliders_)
    if (Participates(c) && c->OverlapPoint(world)) return c;
  return nullptr;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 world) const {
  std::vector<Collider2D*> out;
  for (Collider2D* c : colliders_)
    if (Participates(c) && c->OverlapPoint(world)) out.push_back(c);
  return out;
}

std::vector<Hit2D> Physics2D::BoxCastAll(Vec2 origin, Vec2 size, float angle, Vec2 direction, float distance) const {
  Vec2 dir = direction.Normalized();
  if (distance < 0) distance = 0;
  Collider2D::Shape probe;
  probe.halfSize = {std::fabs(size.x) / 2, std::fabs(size.y) / 2};
  probe.rotation = angle;
  auto at = [&](float t) {
    Collider2D::Shape s = probe;
    s.center = origin + dir * t;
    return s;
  };
  // March in steps no longer than half the probe's smallest side (or a small floor for
  // a ray), then narrow the first touching step down by bisection.
  float minSide = std::min(probe.halfSize.x, probe.halfSize.y) * 2;
  // A 1 by 2 probe moves 0.5 at a time; a ray has no width and uses 0.01.
  float step = std::max(0.01f, minSide / 2);
  std::vector<Hit2D> hits;
  for (Collider2D* c : colliders_) {
    if (!Participates(c)) continue;
    Collider2D::Shape shape = c->WorldShape();
    // Skips colliders whose bounding circle lies out of reach of the whole sweep, which spares
    // them the marching.
    if (SegmentDistance(shape.center, origin, origin + dir * distance) >
        BoundingRadius(shape) + BoundingRadius(probe))
      continue;
    if (ShapesOverlap(at(0), shape)) {
      // A collider touched at the start is a hit at distance 0, even with no direction or length.
      hits.push_back({c, origin, 0});
      continue;
    }
    if (distance == 0 || dir == Vec2{}) continue;
    float prev = 0;
    // The last step is cut to `distance`, so the end of the sweep is tested too.
    for (float t = std::min(step, distance);; t = std::min(t + step, distance)) {
      if (ShapesOverlap(at(t), shape)) {
        // `lo` stays clear and `hi` stays touching. Twenty halvings shrink a step of 0.5 to under
        // a millionth, as far as float precision allows.
        float lo = prev, hi = t;
        for (int i = 0; i < 20; ++i) {
          float mid = (lo + hi) / 2;
          (ShapesOverlap(at(mid), shape) ? hi : lo) = mid;
        }
        // The position stored is the probe's centre on contact, not the point where the shapes
        // meet.
        hits.push_back({c, origin + dir * hi, hi});
        break;
      }
      if (t >= distance) break;
      prev = t;
    }
  }
  // Hits at equal distance keep the order of the collider list, and BoxCast relies on the nearest
  // being first.
  std::stable_sort(hits.begin(), hits.end(), [](const Hit2D& a, const Hit2D& b) { return a.distance < b.distance; });
  return hits;
}

Hit2D Physics2D::BoxCast(Vec2 origin, Vec2 size, float angle, Vec2 direction, float distance) const {
  auto hits = BoxCastAll(origin, size, angle, direction, distance);
  return hits.empty() ? Hit2D{} : hits.front();
}

Hit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance) const {
  return BoxCast(origin, {0, 0}, 0, direction, distance);
}

void Physics2D::RemoveDestroyed() {
  // This reads through the stored pointers, so it has to run before the destroyed colliders are
  // freed.
  std::erase_if(colliders_, [](Collider2D* c) { return !c->IsAlive(); });
}

}  // namespace khela
