/*
 * Converts points, angles and scales between an object's local space and the world by walking the
 * chain of parents, and edits the links that chain relies on. World values are not cached: they
 * are worked out on request up to the root, so a change to a parent shows at once in its
 * descendants. A parent pointer and the parent's child list have to change together. Reparenting
 * refuses loops, because the recursion would not end in one.
 */
#include "platform/engine/transform.h"

#include <algorithm>

#include "platform/engine/game_object.h"

namespace khela {

Vec2 Transform::TransformPoint(Vec2 local) const {
  // Scale comes first, then rotation, then translation. With scale 2, rotation 90 and position (5,
  // 0), local (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
  Vec2 p{local.x * localScale_.x, local.y * localScale_.y};
  p = p.Rotated(localRotation_) + localPosition_;
  return parent_ ? parent_->TransformPoint(p) : p;
}

Vec2 Transform::InverseTransformPoint(Vec2 world) const {
  // Undoes TransformPoint in reverse, so the outermost parent's transform is removed first.
  Vec2 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  p = (p - localPosition_).Rotated(-localRotation_);
  // An axis scaled to zero has no inverse; its coordinate becomes 0 instead of a division by zero.
  return {localScale_.x != 0 ? p.x / localScale_.x : 0, localScale_.y != 0 ? p.y / localScale_.y : 0};
}

Vec2 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

float Transform::rotation() const { return (parent_ ? parent_->rotation() : 0.0f) + localRotation_; }

Vec2 Transform::lossyScale() const {
  Vec2 ps = parent_ ? parent_->lossyScale() : Vec2{1, 1};
  return {ps.x * localScale_.x, ps.y * localScale_.y};
}

void Transform::SetPosition(Vec2 world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(float worldDegrees) {
  localRotation_ = worldDegrees - (parent_ ? parent_->rotation() : 0.0f);
}

void Transform::DetachChild(Transform* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == parent_ || parent == this || (parent && parent->IsChildOf(*this))) return;
  // The world pose has to be read before parent_ changes. Scale is not compensated, so the world
  // size can change even with keepWorld.
  Vec2 worldPos = position();
  float worldRot = rotation();
  if (parent_) parent_->DetachChild(this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorld) {
    SetPosition(worldPos);
    SetRotation(worldRot);
  }
  owner_.OnHierarchyChanged();
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::find(s.begin(), s.end(), this));
  // Clamped after the erase, so the largest index means the end of the shortened list.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    // The first live child with the name is taken, with no return to a later sibling of the same
    // name if the rest of the path fails.
    const Transform* next = nullptr;
    for (Transform* c : at->children_)
      if (c->gameObject().name() == name && !c->gameObject().IsDestroyed()) { next = c; break; }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return at == this ? nullptr : const_cast<Transform*>(at);
}

}  // namespace khela
