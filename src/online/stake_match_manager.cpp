#include "online/stake_match_manager.h"

#include <string>

#include "accounts/player_records.h"
#include "online/online_match.h"
#include "online/spin_wheel.h"
#include "platform/client/rooms/room_client.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/log/log.h"
#include "platform/services/cloud_database.h"
#include "platform/services/game_services.h"
#include "platform/services/wire/players.h"
#include "platform/storage/save_store.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "shell/all_canvas.h"
#include "wallet/coin_value.h"
#include "wallet/private_data.h"

namespace khela {

RoomClient* StakeMatchManager::rooms() const { return RoomClient::Of(engine()); }

void StakeMatchManager::OnStart() {
  RoomClient* r = rooms();
  if (!r) return;
  connected_ = r->connectedToMaster.Add([this] {
    Log::Debug("Connected To Master");
    OnMatchConnected.Raise();
    JoinRoom();
  });
  // The server seats the player in a waiting duel or opens one, so a refusal is the
  // server's word on this player (too few coins for a seat): back to the menu. A lost
  // link is retried by WaitRoom.
  failed_ = r->joinRandomFailed.Add([this](int code, const std::string& message) {
    Log::Warning("Duel matchmaking refused: " + message);
    if (code == kNotEnoughCoinsRefusal) engine().LoadScene(1);
  });
  joined_ = r->joinedRoom.Add([this] {
    Log::Info("Joined duel room " + rooms()->RoomName() + " as actor " + std::to_string(rooms()->LocalActorNumber()));
    if (rooms()->PlayerCount() == 2) StartMatch();
  });
  entered_ = r->playerEntered.Add([this](const RoomPlayer&) {
    if (rooms()->PlayerCount() == 2) StartMatch();
  });
  left_ = r->leftRoom.Add([this] {
    Log::Debug("Left Room");
    engine().LoadScene(1);
  });
  listening_ = true;
  if (r->InRoom()) {
    // A private room brought both players here.
    if (r->PlayerCount() == 2) StartMatch();
  } else if (r->state() == ClientState::ConnectedToMaster) {
    JoinRoom();
  } else if (r->state() == ClientState::Disconnected) {
    r->ConnectUsingSettings();
  }
  Log::Debug("Starting Server");
}

void StakeMatchManager::OnDestroy() {
  RoomClient* r = rooms();
  if (!r || !listening_) return;
  r->connectedToMaster.Remove(connected_);
  r->joinRandomFailed.Remove(failed_);
  r->joinedRoom.Remove(joined_);
  r->playerEntered.Remove(entered_);
  r->leftRoom.Remove(left_);
}

void StakeMatchManager::JoinRoom() {
  RoomClient* r = rooms();
  if (!r || r->InRoom()) return;
  // Only duel rooms: a random join never lands in a board match. With none waiting the
  // server opens one for this player, which the next player who looks joins.
  RoomCreateOptions options;
  options.logic = kDuelLogic;
  r->JoinOrWaitRandomRoom(options);
  if (!waiting_) StartRoutine(WaitRoom());
}

Routine StakeMatchManager::WaitRoom() {
  waiting_ = true;
  while (!rooms()->InRoom()) {
    co_await Seconds(kRetrySeconds);
    if (!rooms()->InRoom()) JoinRoom();
  }
  waiting_ = false;
}

void StakeMatchManager::StartMatch() {
  if (started_) return;
  started_ = true;
  StartRoutine(FastTime());
}

Routine StakeMatchManager::FastTime() {
  CloudDatabase* database = engine().Get<GameServices>().database;
  const std::string id = engine().Get<SaveStore>().GetString(save_keys::kPlayerId);
  if (!database || id.empty()) co_return;
  Task<DataSnapshot> read = database->RootReference().Child(wire::players::kUsers).Child(id).Child(wire::players::kCoinData).GetValue();
  co_await Done(read);
  if (!read.IsCompletedSuccessfully()) co_return;  // the match does not start here
  std::optional<int32_t> coin = ParseCoinValue(read.Result().Value());
  if (!coin) co_return;
  if (PrivateData* data = PrivateData::Instance(engine())) {
    data->SetCoin(*coin);
    // The duel shows the balance on its own card, where it changes as each wheel
    // stops; the shell's display (which follows the server at once) waits for the
    // next scene.
    if (data->canvas) data->canvas->alpha = 0;
  }
  startingCoin = *coin;
  if (MyBalance) MyBalance->text = "Balance " + std::to_string(*coin);
  net_ = 0;
  if (MyCoinText) MyCoinText->text = "0";
  if (OtherCoin) OtherCoin->text = "0";
  OnMatchStarted.Raise();
  // A match taken back after a restart: what it did so far, now that the wheel is set.
  // The balance just read holds what those spins moved, so the match started before it.
  if (RoomClient* r = rooms(); r && r->ReplayRestoredMatch() && spin) {
    startingCoin -= spin->replayedNet();
    spin->StartCoin -= spin->replayedNet();
    if (MyBalance) MyBalance->text = "Balance " + std::to_string(startingCoin);
  }
  CloseReturn();
}

void StakeMatchManager::CoinManager(int32_t Coin) {
  // From the starting balance and the net so far: the stored balance the menu's listener
  // may already have shown is the same value, never counted twice.
  net_ += Coin;
  const int32_t now = startingCoin + net_;
  if (PrivateData* data = PrivateData::Instance(engine())) data->SetCoin(now);
  if (MyBalance) MyBalance->text = "Balance " + std::to_string(now);
  if (MyCoinText) MyCoinText->text = std::to_string(now - startingCoin);
  if (OtherCoin) OtherCoin->text = std::to_string(startingCoin - now);
}

void StakeMatchManager::CloseReturn() {
  GameObject* shell = engine().Find("CanvasAll");
  AllCanvas* canvas = shell ? shell->GetComponent<AllCanvas>() : nullptr;
  if (canvas && canvas->ReturnButton()) canvas->ReturnButton()->SetActive(false);
}

}  // namespace khela
