#pragma once
// AllCanvas: the shell, the one canvas kept through every scene change (its object is
// named "CanvasAll"). It shows the player's name and id, the main menu's Down bar, the
// deposit and withdrawal windows, the NoNetwork panel, and the two ways back to the
// main menu; after every scene load it decides which ad runs. The first shell stays;
// a later copy, arriving with a reloaded scene, removes itself on start.
#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace khela {

class GameObject;
class Text;

class AllCanvas : public Component {
 public:
  static AllCanvas* Instance(Engine& engine);

  // The shell's own parts, read by the scenes it shows (through Instance) and by tests.
  Ref<GameObject> Down;
  Ref<GameObject> Diposit;
  Ref<GameObject> WithDraw;
  Ref<GameObject> lap;
  Ref<GameObject> NoNetwork;
  Ref<Text> Name;
  Ref<Text> PlayerID;
  // A scene's object: held by a Ref, so it reads as unset once its scene is gone.
  Ref<GameObject> Middle;

  // The scene data's return button object (kept private, handed out here).
  void SetReturn(GameObject* button) { Return = button; }
  GameObject* ReturnButton() const { return Return; }

  // Closes the wallet windows one level: withdrawal back to deposit, deposit closed.
  void CloseIap();
  // Shows or hides the centre window (the first object tagged "ground" when unset).
  void CloseMiddleWindow(bool Active);
  // In a room: leaves it, and the left-room event brings the main menu. Else the menu at once.
  void Back();
  // The main menu at once, then leaves the room.
  void RestartGame();
  // The room service's left-room event.
  void OnLeftRoom();
  void ShowForScene(int index);
  void OnSceneLoaded(int index);
  bool duplicate() const { return duplicate_; }

 protected:
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void ListenToRooms();

  Ref<GameObject> Return;
  int sceneHandle_ = 0;
  int leftRoomHandle_ = 0;
  bool duplicate_ = false;
};

}  // namespace khela
