#pragma once
// Object: the base of everything the engine owns (game objects and components).
// Ref<T> is a weak reference to one: it turns null once the object is destroyed,
// so a component can hold references to other objects without dangling.
//
// The lifetime rule: a component holds an object that another builder made (the kept
// shell, a kept service object, an object of another scene) through a Ref, never a raw
// pointer. Scenes and the shell end at different times (sign-out ends the shell before
// the scene it shows), and whatever the holder does last, in OnDestroy too, then finds
// the object gone instead of touching freed memory. A Ref reads like the pointer it
// replaces (->, *, and it converts to T*, null once the object is gone).
#include <cstddef>
#include <memory>
#include <type_traits>

namespace khela {

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // False from the moment the object is destroyed (after its OnDestroy).
  bool IsAlive() const { return alive_ != nullptr; }
  std::weak_ptr<const char> LifeToken() const { return alive_; }

 protected:
  void Kill() { alive_.reset(); }

 private:
  std::shared_ptr<const char> alive_ = std::make_shared<const char>(0);
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : p_(p) {
    if (p) token_ = p->LifeToken();
  }
  Ref(T& p) : Ref(&p) {}
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : p_(o.get()) {
    if (p_) token_ = p_->LifeToken();
  }

  T* get() const { return token_.expired() ? nullptr : p_; }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  // U may be const: a pointer of any constness compares without converting.
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, const T*>>>
  bool operator==(U* o) const {
    return get() == o;
  }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  T* p_ = nullptr;
  std::weak_ptr<const char> token_;
};

}  // namespace khela
