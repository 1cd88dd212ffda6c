#pragma once
// HomeBaseManager: collects, once when the board scene is created, the four home slots
// of each colour, where that colour's tokens wait while locked.
#include <array>
#include <string_view>

#include "platform/engine/component.h"

namespace khela {

class GameObject;

class HomeBaseManager : public Component {
 public:
  using Slots = std::array<Transform*, 4>;

  GameObject* homebases = nullptr;  // scene data: the home-base root

  const Slots& BlueHomeBase() const { return blueHomeBase; }
  const Slots& RedHomeBase() const { return redHomeBase; }
  const Slots& GreenHomeBase() const { return greenHomeBase; }
  const Slots& YellowHomeBase() const { return yellowHomeBase; }

  // Copies the first slots of the named child of the root; leaves the array as it is
  // when there is no such child.
  void GetHomeBasePoints(Slots& outHomeBasePoints, std::string_view homeBasePointsName);

 protected:
  void OnCreate() override;

 private:
  Slots blueHomeBase{}, redHomeBase{}, greenHomeBase{}, yellowHomeBase{};
};

}  // namespace khela
