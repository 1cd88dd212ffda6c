#pragma once
// CustomMatch: the main menu's entry to online play. A public duel (the match scene
// finds the opponent), a private duel room under a new 10-character code, joining a
// private room by its code, and the online board match with its stake and room size.
// Every entry first checks the connection, a balance of 250 coins (the board: its
// stake) and that the player
// is in no room, and says why it refuses in a pop-up; one pop-up is shown at a time.
#include <functional>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace khela {

class GameObject;
class InputField;
class PopUpManager;
class RoomClient;
class Text;

class CustomMatch : public Component {
 public:
  // Where and how pop-ups are made: PopUpMassage builds one copy under Parant.
  struct PopUpData {
    GameObject* Parant = nullptr;
    std::function<PopUpManager&(Engine&, GameObject&)> PopUpMassage;
    Ref<GameObject> Temp;  // the pop-up on screen; unset when none is
  };

  static constexpr int CodeLenght = 10;
  static constexpr int kMinimumCoin = 250;
  static constexpr const char* kAlphabet = "QWERT1234567890YUIOPAS1234567890DFGHJKLZXCVBNM1234567890";

  PopUpData popUpData;
  Text* InviteCode = nullptr;
  Text* ErrorText = nullptr;
  InputField* RoomID = nullptr;
  GameObject* WatingWindow = nullptr;
  GameObject* Loading = nullptr;
  GameObject* LoadingCercal = nullptr;

  // The surviving menu's instance, or null (other forms show their messages through it).
  static CustomMatch* Instance(Engine& engine);

  void StartOnlineMatch();
  void CreateRoom();
  void JoinRoom();
  void CloseRoom();
  // The online board match: `stake` coins from each player, `players` per room. The
  // choice is kept in the save store ("SetCoin", "MaxPlayer") for the board's scene.
  // Refused (with a pop-up) unless the balance covers the stake.
  void StartBoardMatch(int stake, int players);
  // Whether this player's balance covers `stake` (the server seats nobody who cannot pay).
  bool Covers(int stake) const;
  std::string Code();
  // Shows `message` in a pop-up unless one is still shown (then it is dropped).
  void PopUp(const std::string& message);
  // The pop-up on screen, or null.
  PopUpManager* ShownPopUp() const;

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  // The common checks in their order; false (after the pop-up) when one refuses.
  bool Checks(const char* lowCoinText, int minimum = kMinimumCoin);
  void OnCreatedRoom();
  void OnPlayerEntered();
  void OnJoinFailed(int code, const std::string& message);
  void OnCreateFailed(int code, const std::string& message);
  Routine WaitForS();
  RoomClient* rooms() const;

  int createdHandle_ = 0, enteredHandle_ = 0, failedHandle_ = 0, createFailedHandle_ = 0;
  bool listening_ = false;
};

}  // namespace khela
