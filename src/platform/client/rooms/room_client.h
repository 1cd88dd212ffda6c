#pragma once
// RoomClient: the game's side of the room service. It speaks the "room.*" ops over the
// app's one ServiceChannel, keeps the state of the current room (players, actor
// numbers, master, open/visible flags), relays remote calls to and from NetworkView
// components, loads the room's scene when automatic scene sync is on, and raises the
// room events. Everything runs on the main thread: the channel delivers responses and
// events there.
//
// Leaving a room always ends in leftRoom: after the server's answer to a leave, after a
// leave asked for during a create or join, and when the link to the server drops.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/client/rooms/seat_journal.h"
#include "platform/engine/event.h"
#include "platform/services/auth.h"
#include "platform/services/service_channel.h"
#include "platform/services/wire/rooms.h"

namespace khela {

class Engine;

enum class ClientState : int {
  Disconnected = 0,
  Connecting = 1,         // making the link to the server
  EnteringLobby = 2,      // linked; asking the room service for the lobby
  ConnectedToMaster = 3,  // in the lobby: rooms can be created and joined
  CreatingRoom = 4,
  JoiningRoom = 5,
  JoiningRandomRoom = 6,
  EnteringRoom = 7,       // the server accepted; the room's state is on its way
  LeavingRoom = 8,
  Joined = 9,             // in a room
};
const char* ToString(ClientState state);

struct RoomPlayer {
  int actor = 0;
  std::string id;  // the player id
  bool operator==(const RoomPlayer&) const = default;
};

struct RoomCreateOptions {
  bool visible = true;
  bool open = true;
  int maxPlayers = 0;  // 0: no limit
  bool cleanupCacheOnLeave = true;
  std::string logic;   // a server-side room behaviour; empty for a plain room
  // Further options that behaviour reads (e.g. a board match's "stake").
  nlohmann::json logicOptions = nlohmann::json::object();
};

struct RoomListing {
  std::string name;
  int playerCount = 0;
  int maxPlayers = 0;
  bool open = true;
};

// Who sent a call: the sender's actor number, 0 for the server's room logic.
struct CallInfo {
  int senderActor = 0;
};

class RoomClient {
 public:
  // Opens the channel's link with the app's settings (the --server URL) and resumes
  // the kept sign-in: for the app, ServiceConnection::CheckDependencies.
  using LinkStarter = std::function<Task<DependencyStatus>()>;
  // `engine` loads scenes for the room and hosts the NetworkView registry; it and
  // `channel` must outlive this client.
  RoomClient(Engine& engine, ServiceChannel& channel, LinkStarter startLink);
  ~RoomClient();
  RoomClient(const RoomClient&) = delete;
  RoomClient& operator=(const RoomClient&) = delete;

  // The client of `engine`, or null.
  static RoomClient* Of(Engine& engine);

  // --- connection ---
  // Links (if needed) and enters the lobby; connectedToMaster follows. False when
  // already connecting or connected.
  bool ConnectUsingSettings();
  ClientState state() const { return state_; }
  bool IsConnectedAndReady() const;
  bool InRoom() const { return state_ == ClientState::Joined; }
  // Rooms on the server, as last reported by the lobby.
  int CountOfRooms() const { return roomCount_; }
  const std::vector<RoomListing>& RoomList() const { return roomList_; }

  // --- rooms --- (each returns false, doing nothing, when the client is not in the lobby)
  bool CreateRoom(const std::string& name, const RoomCreateOptions& options = {});
  bool JoinRoom(const std::string& name);
  // A random room of one lobby (the server keeps one per mode; "" is the plain one).
  bool JoinRandomRoom(const std::string& lobby = {});
  // A random room of the lobby these options make, and if none is open a new one the
  // server opens with them (under a name of its own): joinedRoom follows either way,
  // and the next player who looks finds this one waiting. Two players who look at the
  // same moment meet. A refusal raises joinRandomFailed.
  bool JoinOrWaitRandomRoom(const RoomCreateOptions& options);
  // False when the client is in no room and entering none.
  bool LeaveRoom(bool becomeInactive = true);

  // --- the current room (empty values when in no room) ---
  const std::string& RoomName() const { return room_.name; }
  int PlayerCount() const { return static_cast<int>(room_.players.size()); }
  int MaxPlayers() const { return room_.maxPlayers; }
  // What the room's server-side logic tells its members on joining (e.g. the duel's
  // prizes); null without one. The room's lobby.
  const nlohmann::json& LogicInfo() const { return room_.logicInfo; }
  const std::string& Lobby() const { return room_.lobby; }
  const std::vector<RoomPlayer>& Players() const { return room_.players; }
  bool IsOpen() const { return room_.open; }
  bool IsVisible() const { return room_.visible; }
  void SetOpen(bool open);
  void SetVisible(bool visible);
  int LocalActorNumber() const { return room_.localActor; }
  int MasterActorNumber() const { return room_.master; }
  bool IsMasterClient() const { return InRoom() && room_.localActor == room_.master; }

  // --- scenes ---
  bool AutomaticallySyncScene = false;
  // Loads the scene here and, from the master client, on every member with automatic
  // scene sync.
  void LoadSceneForRoom(int buildIndex);
  void LoadSceneForRoom(const std::string& name);

  // --- calls ---
  // A call to the same view on every other member. False when it cannot be sent (in no
  // room, or an argument has no wire form); the server's refusal is logged.
  bool SendCall(int32_t view, const std::string& method, const wire::RpcArgs& args);
  // A request to the room's server-side logic; completes with the server's answer.
  Task<nlohmann::json> Request(const std::string& method, const wire::RpcArgs& args);

  // --- events ---
  Event<> connectedToMaster;
  Event<> createdRoom;
  Event<int, const std::string&> createRoomFailed;      // code, message
  Event<> joinedRoom;
  Event<int, const std::string&> joinRoomFailed;        // code, message
  Event<int, const std::string&> joinRandomFailed;      // code, message
  Event<const RoomPlayer&> playerEntered;
  Event<const RoomPlayer&> playerLeft;
  Event<> leftRoom;
  Event<const std::vector<RoomListing>&> roomListUpdated;
  Event<const Error&> disconnected;
  // A match room's seat across a lost link: while the link is down the seat is held on
  // the server (Reconnecting, with the time left); once linked again (ConnectUsingSettings,
  // or the connection's own reconnection) the client takes it back and gets what it
  // missed (seatResumed), or hears it is gone (leftRoom). An answer that means "not yet"
  // (the server still holds the old link, too many calls, its own failure) is asked again
  // every second while the time lasts; once the time is up with no answer on its way,
  // the seat is given up here too (leftRoom), as the server gives it up.
  Event<> seatResumed;
  // The app started again while a match seat of its last run is held: the seat is
  // taken back (the room's state is here, InRoom) and the game should open the match's
  // screen, whose start calls ReplayRestoredMatch for what the match did so far. A seat
  // no longer held is forgotten quietly (the lobby is entered as usual).
  Event<> matchRestored;
  // Whether match rooms are kept in the data folder and taken back after a restart (the
  // app turns it on with the handler that opens the match: OpenRestoredMatches).
  bool KeepSeatsAcrossRestarts = false;
  // Hands the restored match's calls (those of the last run, then those the seat kept)
  // to the views now on screen; calls after it arrive as usual. False when nothing waits.
  bool ReplayRestoredMatch();
  // True while ReplayRestoredMatch hands calls over: a view may show them at once
  // rather than play each one out.
  bool ReplayingRestoredMatch() const { return replaying_; }
  // The server-side logic of the current room ("duel", "board"; "" for none).
  const std::string& Logic() const { return room_.logic; }
  // Another member's link dropped (its seat held this many seconds) or came back.
  Event<const RoomPlayer&, int> playerAway;
  Event<const RoomPlayer&> playerBack;
  bool Reconnecting() const { return held_.has_value(); }
  // Whole seconds the held seat has left on the engine's clock (0 when none).
  int ReconnectSecondsLeft() const;
  // Members whose link is down now, and whole seconds their seat has left (0 when none).
  bool IsAway(int actor) const;
  int AwaySecondsLeft(int actor) const;

 private:
  struct Room {
    std::string name;
    std::vector<RoomPlayer> players;
    int maxPlayers = 0;
    bool open = true;
    bool visible = true;
    int localActor = 0;
    int master = 0;
    nlohmann::json logicInfo;
    std::string lobby;
    std::string logic;
    double seatGrace = 0;        // seconds the server holds a dropped seat here (0: none)
    struct Away {
      int actor = 0;
      double until = 0;  // on the engine's unscaled clock
    };
    std::vector<Away> away;      // members whose link is down
    uint64_t calls = 0;          // calls of the room that reached this device (a return says so)
  };
  void OnPlayerAway(const nlohmann::json& ev);
  void OnPlayerBack(const nlohmann::json& ev);
  void Resume();
  // Each frame while a seat is held: asks again when a retry is due, gives the seat up
  // when its time is over.
  void WatchHeldSeat();
  void GiveUpHeldSeat(const std::string& why);

  void OnLink(LinkState state, const Error& why);
  void EnterLobby();
  void OnList(const nlohmann::json& list);
  void OnJoined(const nlohmann::json& ev);
  void OnPlayerEntered(const nlohmann::json& ev);
  void OnPlayerLeft(const nlohmann::json& ev);
  void OnFlags(const nlohmann::json& ev);
  void OnScene(const nlohmann::json& ev);
  void OnCall(const nlohmann::json& ev);
  void DeliverCall(const nlohmann::json& ev);
  // A match seat the last run kept, taken back on entering the lobby; false when none.
  bool RestoreKeptSeat();
  void OnLeftByServer(const nlohmann::json& ev);
  void StartEntering(ClientState state, const char* op, nlohmann::json args);
  void FinishLeaving();
  void LoadRoomScene(const nlohmann::json& scene);
  bool InLobby() const { return state_ == ClientState::ConnectedToMaster; }

  Engine& engine_;
  ServiceChannel& channel_;
  LinkStarter startLink_;
  std::vector<HandlerId> handlers_;
  std::shared_ptr<bool> alive_;
  ClientState state_ = ClientState::Disconnected;
  int roomCount_ = 0;
  std::vector<RoomListing> roomList_;
  Room room_;
  bool leaveWhenEntered_ = false;
  bool leaveInactive_ = false;
  std::optional<Room> held_;  // the room whose seat the server holds for us
  double heldUntil_ = 0;      // on the engine's unscaled clock
  double resumeAt_ = -1;      // when to ask for the held seat again; -1: not waiting
  bool resumeAsked_ = false;  // a room.resume is on its way
  bool watching_ = false;     // WatchHeldSeat is posted
  SeatJournal journal_;       // the match room's events, for a restart
  bool restoring_ = false;    // the held seat is the last run's
  bool replayPending_ = false;
  bool replaying_ = false;
  std::vector<nlohmann::json> replay_;  // calls waiting for ReplayRestoredMatch
};

}  // namespace khela
