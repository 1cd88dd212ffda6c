#pragma once
// InstanceSlot<T>: the class-wide instance of a component, one per engine (each test
// device has its own): engine.Get<InstanceSlot<T>>().instance.
#include "platform/engine/object.h"

namespace khela {

class Engine;

template <typename T>
struct InstanceSlot {
  explicit InstanceSlot(Engine&) {}
  Ref<T> instance;
};

}  // namespace khela
