/*
 * Takes the menu's online actions through Checks, then either records the mode in GameMaster and
 * loads the match scene, or asks the room client for a private room. The room client's answers
 * arrive later through the handlers OnStart adds: a created room shows its code, the second
 * player's entry loads the scene for both, and a failure takes down the waiting display and
 * reports the reason. GameMaster's mode is set before the scene load or join that depends on it.
 */
#include "online/custom_match.h"

#include <string>

#include "match/game_master.h"
#include "online/online_match.h"
#include "online/pop_up_manager.h"
#include "platform/client/rooms/room_client.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/storage/save_store.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "wallet/private_data.h"

namespace khela {

namespace {
// Kept by the engine so that Instance can find the menu without a global; it is empty until
// OnStart fills it.
struct CustomMatchSlot {
  explicit CustomMatchSlot(Engine&) {}
  Ref<CustomMatch> instance;
};
}  // namespace

CustomMatch* CustomMatch::Instance(Engine& engine) { return engine.Get<CustomMatchSlot>().instance.get(); }

RoomClient* CustomMatch::rooms() const { return RoomClient::Of(engine()); }

// Returns early without a room client, leaving listening_ false so that OnDestroy has no handlers
// to remove.
void CustomMatch::OnStart() {
  engine().Get<CustomMatchSlot>().instance = this;
  if (ErrorText) ErrorText->text.clear();
  if (InviteCode) InviteCode->text.clear();
  RoomClient* r = rooms();
  if (!r) return;
  // A scene the room's master loads is loaded by every member.
  r->AutomaticallySyncScene = true;
  // Connecting as the menu opens gives the link time to come up before a button needs it.
  if (r->state() == ClientState::Disconnected) r->ConnectUsingSettings();
  createdHandle_ = r->createdRoom.Add([this] { OnCreatedRoom(); });
  enteredHandle_ = r->playerEntered.Add([this](const RoomPlayer&) { OnPlayerEntered(); });
  failedHandle_ = r->joinRoomFailed.Add([this](int code, const std::string& m) { OnJoinFailed(code, m); });
  createFailedHandle_ = r->createRoomFailed.Add([this](int code, const std::string& m) { OnCreateFailed(code, m); });
  listening_ = true;
}

// The handlers capture this component, so they must be gone before it is.
void CustomMatch::OnDestroy() {
  RoomClient* r = rooms();
  if (!r || !listening_) return;
  r->createdRoom.Remove(createdHandle_);
  r->playerEntered.Remove(enteredHandle_);
  r->joinRoomFailed.Remove(failedHandle_);
  r->createRoomFailed.Remove(createFailedHandle_);
}

// A balance equal to the stake is enough; with no wallet data nothing is covered, not even a stake
// of 0.
bool CustomMatch::Covers(int stake) const {
  PrivateData* data = PrivateData::Instance(const_cast<Engine&>(engine()));
  return data && data->Coin() >= stake;
}

// The first check that fails decides the pop-up. When disconnected it also starts a new
// connection, so a later press can succeed.
bool CustomMatch::Checks(const char* lowCoinText, int minimum) {
  RoomClient* r = rooms();
  if (!r || r->state() == ClientState::Disconnected) {
    if (r) r->ConnectUsingSettings();
    PopUp("ConnectingToMasterServer");
    return false;
  }
  if (!Covers(minimum)) {
    PopUp(lowCoinText);
    return false;
  }
  if (r->InRoom() || r->state() != ClientState::ConnectedToMaster) {
    // Still linking counts as not connected yet; entering or leaving a room as in one.
    const ClientState s = r->state();
    const bool linking = s == ClientState::Connecting || s == ClientState::EnteringLobby;
    PopUp(linking ? "ConnectingToMasterServer" : "Already in a Room");
    return false;
  }
  return true;
}

void CustomMatch::StartOnlineMatch() {
  if (!Checks("Not Enought Coin")) return;
  GameMaster::Ensure(engine()).SetDuel();
  engine().LoadScene(kMatchSceneIndex);
}

void CustomMatch::StartBoardMatch(int stake, int players) {
  // The stake replaces the default minimum of 250, so a board for 100 needs a balance of 100.
  if (!Checks("Not Enought Coin", stake)) return;
  SaveStore& save = engine().Get<SaveStore>();
  // Saved before the scene loads, because the board's scene takes its stake and room size from
  // these keys.
  save.SetInt("SetCoin", stake);
  save.SetInt("MaxPlayer", players);
  GameMaster::Ensure(engine()).SetOnlineBoard();
  engine().LoadScene(kMatchSceneIndex);
}

// The code field reads "Loading" until OnCreatedRoom puts the room's name there. The duel mode is
// not set yet; that waits for the second player in OnPlayerEntered.
void CustomMatch::CreateRoom() {
  if (!Checks("You must have 250 or more")) return;
  const std::string code = Code();
  if (InviteCode) InviteCode->text = "Loading";
  RoomCreateOptions options;
  options.logic = kDuelLogic;
  rooms()->CreateRoom(code, options);
  if (WatingWindow) WatingWindow->SetActive(true);
}

// An empty code is refused before the loading panel opens. After that the panel stays up until the
// scene changes or OnJoinFailed has it closed.
void CustomMatch::JoinRoom() {
  if (!Checks("Not Enought Coin")) return;
  const std::string code = RoomID ? RoomID->text() : std::string();
  if (code.empty()) {
    PopUp("Enter your Room ID.");
    return;
  }
  if (Loading) Loading->SetActive(true);
  if (LoadingCercal) LoadingCercal->SetActive(true);
  // Private rooms hold duels: the scene the creator loads for both is the duel's.
  GameMaster::Ensure(engine()).SetDuel();
  rooms()->JoinRoom(code);  // the exact text: no trimming, no case change
}

// The waiting window closes even when no room was entered.
void CustomMatch::CloseRoom() {
  RoomClient* r = rooms();
  if (r && r->InRoom()) r->LeaveRoom(true);
  if (WatingWindow) WatingWindow->SetActive(false);
}

std::string CustomMatch::Code() {
  // Must equal the length of kAlphabet: 26 letters once and the ten digits three times, 26 + 30 =
  // 56. The repeats make digits turn up more often than letters.
  static constexpr int kAlphabetSize = 56;
  std::string code;
  for (int i = 0; i < CodeLenght; ++i) code += kAlphabet[engine().random().Range(0, kAlphabetSize)];
  return code;
}

// Temp marks the pop-up on screen: while it is set, a new message is logged but not shown.
void CustomMatch::PopUp(const std::string& message) {
  Log::Debug("PopUp: " + message);
  if (popUpData.Temp || !popUpData.PopUpMassage || !popUpData.Parant) return;
  PopUpManager& copy = popUpData.PopUpMassage(engine(), *popUpData.Parant);
  popUpData.Temp = &copy.gameObject();
  copy.SetMassage(message);
}

PopUpManager* CustomMatch::ShownPopUp() const {
  GameObject* shown = popUpData.Temp.get();
  return shown ? shown->GetComponent<PopUpManager>() : nullptr;
}

void CustomMatch::OnCreatedRoom() {
  if (InviteCode) InviteCode->text = rooms()->RoomName();
}

// The count includes the creator, so the first guest brings it to 2 and starts the duel.
void CustomMatch::OnPlayerEntered() {
  RoomClient* r = rooms();
  // Exactly two: a third joiner makes three and loads nothing again.
  if (r->PlayerCount() != 2) return;
  GameMaster::Ensure(engine()).SetDuel();
  r->LoadSceneForRoom(kMatchSceneIndex);
}

// The spinner stops at once, while the loading panel stays two more seconds through WaitForS. A
// message "Full" with code 7 reads "Full( returnCode:7)".
void CustomMatch::OnJoinFailed(int code, const std::string& message) {
  if (LoadingCercal) LoadingCercal->SetActive(false);
  if (ErrorText) ErrorText->text = message + "( returnCode:" + std::to_string(code) + ")";
  StartRoutine(WaitForS());
}

// A refused private room closes the waiting window, whose code would otherwise read
// "Loading" for ever, and says why in the words a failed join uses.
void CustomMatch::OnCreateFailed(int code, const std::string& message) {
  if (InviteCode) InviteCode->text.clear();
  if (WatingWindow) WatingWindow->SetActive(false);
  PopUp(message + "( returnCode:" + std::to_string(code) + ")");
}

Routine CustomMatch::WaitForS() {
  co_await Seconds(2);
  if (Loading) Loading->SetActive(false);
}

}  // namespace khela
