#pragma once
// Transform: where an object is, relative to its parent. Rotation is in degrees
// counter-clockwise about the view axis. Children are kept in sibling order.
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace khela {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  Vec2 localPosition() const { return localPosition_; }
  float localRotation() const { return localRotation_; }
  Vec2 localScale() const { return localScale_; }
  void SetLocalPosition(Vec2 p) { localPosition_ = p; }
  void SetLocalRotation(float degrees) { localRotation_ = degrees; }
  void SetLocalScale(Vec2 s) { localScale_ = s; }

  // World space, through every parent.
  Vec2 position() const;
  float rotation() const;
  Vec2 lossyScale() const;
  void SetPosition(Vec2 world);
  void SetRotation(float worldDegrees);
  void Translate(Vec2 delta) { SetPosition(position() + delta); }

  Vec2 TransformPoint(Vec2 local) const;         // local -> world
  Vec2 InverseTransformPoint(Vec2 world) const;  // world -> local

  Transform* parent() const { return parent_; }
  // Re-parents (nullptr: to the root). With keepWorld the world position stays put.
  void SetParent(Transform* parent, bool keepWorld = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(i); }
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(childCount() - 1); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  bool IsChildOf(const Transform& ancestor) const;

  // A direct child by name, or a "/"-joined path of names below this transform.
  // Finds inactive children too. nullptr when nothing matches.
  Transform* Find(std::string_view path) const;

 private:
  friend class Engine;
  void DetachChild(Transform* child);

  GameObject& owner_;
  Vec2 localPosition_;
  float localRotation_ = 0;
  Vec2 localScale_{1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace khela
