#pragma once
// Object: the base of everything the engine owns (game objects and components).
// Ref<T> is a weak reference to one: it turns null once the object is destroyed,
// so a component can hold references to other objects without dangling.
#include <memory>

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
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }

 private:
  T* p_ = nullptr;
  std::weak_ptr<const char> token_;
};

}  // namespace khela
