#pragma once
// WinManager: the online board match's result screen. The room's server decides the
// match once (a colour home, or the others gone) and pays the pot itself; this shows
// what it decided, once: "Match Win!!" with the stake won, or "Match loss!!" with the
// stake lost. Its buttons leave the room for the menu or for a new match.
#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace khela {

class AudioClip;
class GameObject;
class Text;

class WinManager : public Component {
 public:
  GameObject* PlayerBlue = nullptr;
  GameObject* PlayerGreen = nullptr;
  GameObject* PlayerRed = nullptr;
  GameObject* PlayerYellow = nullptr;
  std::shared_ptr<const AudioClip> WinSFX;
  GameObject* WinCanvas = nullptr;
  Text* WinRoLossText = nullptr;
  Text* Coin = nullptr;
  bool called = false;
  int MaxPlayer = 2;
  // Raised with the result: the stake won (positive) or lost (negative).
  Event<int32_t> OnResult;

  void Win(bool win);
  void NextButton();
  void ResetMatch();

 protected:
  void OnCreate() override;
};

}  // namespace khela
