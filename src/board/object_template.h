#pragma once
// ObjectTemplate: scene data that builds one kind of object on demand (a token, a trail
// mark). It creates the object with its components at a world position and rotation and
// returns it; the caller then fills in what only it knows.
#include <functional>

#include "platform/engine/math.h"

namespace khela {

class Engine;
class GameObject;

using ObjectTemplate = std::function<GameObject&(Engine& engine, Vec2 position, float rotation)>;

}  // namespace khela
