/*
 * Presents a match result once, reading the stake from the save store for both the label and the
 * raised event, and leaves the room before either button loads a scene.
 */
#include "online/win_manager.h"

#include <string>

#include "online/online_match.h"
#include "platform/client/rooms/room_client.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/log/log.h"
#include "platform/storage/save_store.h"
#include "platform/ui/text.h"
#include "shell/sound_manager.h"

namespace khela {

void WinManager::OnCreate() { MaxPlayer = engine().Get<SaveStore>().GetInt("MaxPlayer", 2); }

void WinManager::Win(bool win) {
  if (called) return;  // one result a match
  // Set before OnResult is raised, so a handler that calls Win again returns at the guard.
  called = true;
  Log::Debug("Win Manager");
  if (WinCanvas) WinCanvas->SetActive(true);
  const int s = engine().Get<SaveStore>().GetInt("SetCoin");
  if (win) {
    if (SoundManager* sound = SoundManager::instance(engine())) sound->PlaySFX(WinSFX);
    if (WinRoLossText) WinRoLossText->text = "Match Win!!";
    if (Coin) Coin->text = "Coin: " + std::to_string(s);
  } else {
    if (WinRoLossText) WinRoLossText->text = "Match loss!!";
    if (Coin) Coin->text = "Coin loss: " + std::to_string(s);
  }
  // The sign carries the outcome: with a saved stake of 50, a win raises 50 and a loss raises -50.
  OnResult.Raise(win ? s : -s);
}

void WinManager::NextButton() {
  if (RoomClient* r = RoomClient::Of(engine())) r->LeaveRoom(false);
  engine().LoadScene(1);
}

void WinManager::ResetMatch() {
  if (RoomClient* r = RoomClient::Of(engine())) r->LeaveRoom(false);
  engine().LoadScene(kMatchSceneIndex);
}

}  // namespace khela
