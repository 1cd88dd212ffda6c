/*
 * Takes a player from a connection to a filled board room. OnCreate keeps one live instance per
 * engine, starts the connection if there is none and subscribes to the room client. Once the
 * client is connected, Distion leads to Battle, which asks the server for a room. The waiting ends
 * in OnUpdate, which polls the player count. The handlers capture this, so OnDestroy removes them.
 */
#include "online/server_starter.h"

#include <nlohmann/json.hpp>

#include "online/online_match.h"
#include "platform/client/rooms/room_client.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/instance_slot.h"
#include "platform/log/log.h"
#include "platform/storage/save_store.h"
#include "platform/ui/text.h"
#include "shell/sound_manager.h"

namespace khela {

RoomClient* ServerStarter::rooms() const { return RoomClient::Of(const_cast<Engine&>(engine())); }

int ServerStarter::maxPlayer() const { return const_cast<Engine&>(engine()).Get<SaveStore>().GetInt("MaxPlayer", 2); }

ServerStarter* ServerStarter::playerInstance(Engine& engine) {
  return engine.Get<InstanceSlot<ServerStarter>>().instance.get();
}

void ServerStarter::OnCreate() {
  Ref<ServerStarter>& slot = engine().Get<InstanceSlot<ServerStarter>>().instance;
  if (ServerStarter* live = slot.get(); live && live != this) {
    duplicate_ = true;
  } else {
    slot = this;
  }
  RoomClient* r = rooms();
  // Runs for a duplicate too: the live instance's connectedToMaster handler picks up the
  // connection it starts.
  if (r && r->state() == ClientState::Disconnected) r->ConnectUsingSettings();
  // A duplicate leaves before subscribing, so listening_ stays false and OnDestroy has nothing to
  // remove.
  if (duplicate_) {
    engine().Destroy(gameObject());
    return;
  }
  if (!r) return;
  connected_ = r->connectedToMaster.Add([this] {
    Log::Debug("Connected To Server");
    Distion();
  });
  // The server seats the player in a waiting room of the lobby or opens one: a refusal
  // is its word (the stake is not covered), shown in the waiting window.
  randomFailed_ = r->joinRandomFailed.Add([this](int, const std::string& message) {
    if (WatingText) WatingText->text = message;
    Log::Warning("Board matchmaking refused: " + message);
  });
  createFailed_ = r->createRoomFailed.Add([this](int, const std::string& message) {
    if (WatingText) WatingText->text = "Creating Room failed" + message;
    Log::Debug(message);
  });
  joined_ = r->joinedRoom.Add([this] {
    Log::Info("Joinned A room");
    RoomClient* room = rooms();
    // The player whose own joining fills the room closes it: with MaxPlayer 2, the first to join
    // sees a count of 1 and leaves it open, the second sees 2 and shuts it.
    if (room->PlayerCount() == maxPlayer()) {
      room->SetOpen(false);
      room->SetVisible(false);
    }
  });
  list_ = r->roomListUpdated.Add([](const std::vector<RoomListing>& list) {
    for (const RoomListing& l : list) Log::Debug(l.name);
  });
  listening_ = true;
}

void ServerStarter::OnStart() {
  // The client may have raised connectedToMaster before this instance subscribed, so a ready
  // connection starts matchmaking here.
  if (RoomClient* r = rooms(); r && r->IsConnectedAndReady()) Distion();
}

void ServerStarter::OnDestroy() {
  RoomClient* r = rooms();
  if (!r || !listening_) return;
  r->connectedToMaster.Remove(connected_);
  r->joinRandomFailed.Remove(randomFailed_);
  r->createRoomFailed.Remove(createFailed_);
  r->joinedRoom.Remove(joined_);
  r->roomListUpdated.Remove(list_);
}

void ServerStarter::Distion() {
  RoomClient* r = rooms();
  // A player who already has a seat, for example in a restored match, must not ask for another
  // room.
  if (!r || r->InRoom()) return;
  Battle();
}

void ServerStarter::Battle() {
  // A room of this stake's and size's lobby, waiting or new: the server decides which.
  SaveStore& save = engine().Get<SaveStore>();
  RoomCreateOptions options;
  options.visible = true;
  options.open = true;
  options.maxPlayers = maxPlayer();
  options.cleanupCacheOnLeave = true;
  options.logic = kBoardLogic;
  options.logicOptions = {{"stake", save.GetInt("SetCoin")}};
  if (RoomClient* r = rooms()) r->JoinOrWaitRandomRoom(options);
}

void ServerStarter::DisConnectFromServer() {
  if (RoomClient* r = rooms()) r->LeaveRoom(true);
}

void ServerStarter::OnUpdate() {
  RoomClient* r = rooms();
  if (!r || !r->InRoom()) return;
  // SoundPlayer latches on the first frame with a full room, so the window is hidden and the sound
  // played once although the count still matches on later frames.
  if (r->PlayerCount() == maxPlayer() && !SoundPlayer) {
    if (WatingWindow) WatingWindow->SetActive(false);
    if (SoundManager* sound = SoundManager::instance(engine())) sound->PlaySFX(PlayerJoinSFX);
    SoundPlayer = true;
  }
}

}  // namespace khela
