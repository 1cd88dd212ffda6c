/*
 * Keeps the components of a game object in step with whether the object is active, which depends
 * on its own flag and those of all its ancestors. SetActive and hierarchy changes both lead to
 * RefreshActive, which walks down the subtree and asks the engine to wake, enable or disable
 * components. Attach and RemoveComponent also hand the lifecycle work to the engine.
 */
#include "platform/engine/game_object.h"

#include "platform/engine/engine.h"

namespace khela {

GameObject::GameObject(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (!t->gameObject().activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || destroyed_) return;
  activeSelf_ = active;
  RefreshActive();
}

void GameObject::RefreshActive() {
  bool active = activeInHierarchy();
  // Going by index keeps the loop valid if a hook adds a component and the vector reallocates.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.destroyed_) continue;
    if (active) {
      if (!c.created_) {
        if (!engine_.building_) engine_.Awaken(c);
      } else if (c.enabled_ && !c.live_) {
        engine_.Enable(c);
      }
    } else if (c.live_) {
      engine_.Disable(c);
      engine_.StopRoutines(c);  // a deactivated object's routines end
    }
  }
  // A child switched off by its own flag stays inactive whatever its parents do, so its subtree is
  // skipped.
  for (Transform* child : transform_.children())
    if (child->gameObject().activeSelf_) child->gameObject().RefreshActive();
}

void GameObject::OnHierarchyChanged() {
  // Moving under an inactive (or active) parent changes what is active.
  if (!destroyed_) RefreshActive();
}

void GameObject::KeepAcrossScenes() {
  Transform* root = &transform_;
  while (root->parent()) root = root->parent();
  root->gameObject().keep_ = true;
}

bool GameObject::IsKeptAcrossScenes() const {
  const Transform* root = &transform_;
  while (root->parent()) root = root->parent();
  return root->gameObject().keep_;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component& ref = *c;
  ref.object_ = this;
  components_.push_back(std::move(c));
  engine_.OnComponentAdded(ref);
}

void GameObject::RemoveComponent(Component& c) { engine_.MarkDestroyed(c); }

}  // namespace khela
