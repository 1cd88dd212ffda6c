/*
 * Runs the device's membership of a server room as a state machine: a request sets state_, its
 * answer moves the state on, and the server's joined event, not that answer, fills room_ and
 * completes an entry. Answers about the lobby, entering or leaving are dropped when state_ has
 * changed since the request, so a late one cannot undo something newer. When the link closes
 * inside a room with a seat grace, the room moves from room_ to held_, and the next lobby entry
 * becomes a resume. Incoming calls are counted and journaled first, then go to the views, or into
 * replay_ while a restored match waits.
 */
#include "platform/client/rooms/room_client.h"

#include <algorithm>
#include <cmath>

#include "platform/client/rooms/network_view.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/services/service_error.h"

namespace khela {

using nlohmann::json;
namespace op = wire::room_op;
namespace ev = wire::room_event;
namespace arg = wire::room_arg;

const char* ToString(ClientState state) {
  switch (state) {
    case ClientState::Disconnected: return "Disconnected";
    case ClientState::Connecting: return "Connecting";
    case ClientState::EnteringLobby: return "EnteringLobby";
    case ClientState::ConnectedToMaster: return "ConnectedToMaster";
    case ClientState::CreatingRoom: return "CreatingRoom";
    case ClientState::JoiningRoom: return "JoiningRoom";
    case ClientState::JoiningRandomRoom: return "JoiningRandomRoom";
    case ClientState::EnteringRoom: return "EnteringRoom";
    case ClientState::LeavingRoom: return "LeavingRoom";
    case ClientState::Joined: return "Joined";
  }
  return "Unknown";
}

namespace {

// True from sending the request until the joined event. OnJoined accepts its event only in these
// states, and LeaveRoom can only note the wish to leave while one of them lasts.
bool Entering(ClientState s) {
  return s == ClientState::CreatingRoom || s == ClientState::JoiningRoom || s == ClientState::JoiningRandomRoom ||
         s == ClientState::EnteringRoom;
}

// A missing key and a value of another type both give the fallback: an "actor" sent as the string
// "3" reads as 0. Nothing throws, so event handlers can read fields unchecked.
int IntOf(const json& j, const char* key, int fallback = 0) {
  auto it = j.find(key);
  return it != j.end() && it->is_number_integer() ? it->get<int>() : fallback;
}
bool BoolOf(const json& j, const char* key, bool fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}
std::string StringOf(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Rounds up, so a countdown shows 1 until the time is really over: 9.2 seconds left gives 10, and
// a time already past gives 0. The small subtraction keeps rounding noise from adding a second, as
// when exactly 10 comes out a hair above 10.
int WholeSecondsUntil(double until, double now) { return std::max(0, static_cast<int>(std::ceil(until - now - 1e-9))); }

// How soon a resume answered "not yet" goes again.
constexpr double kResumeRetrySeconds = 1.0;

// Answers to room.resume that leave the seat held: the server still holds the old link
// (it notices a dead one within seconds), too many calls, the server's own failure.
bool ResumeMayGoAgain(int code) {
  // A code not listed here makes Resume give the seat up. LinkLost is absent because Resume
  // handles it before asking this.
  return code == static_cast<int>(wire::RoomError::AlreadyInRoom) ||
         code == static_cast<int>(wire::RoomError::RateLimited) || code == 500 || code == 503 ||
         code == ServiceError::NotReady;
}

// Where a device keeps its match room's events: its data folder.
std::string JournalPath(const Engine& engine) {
  // Without a data folder the path stays empty; joining blindly would name a file in the root
  // directory.
  return engine.dataDir().empty() ? std::string() : engine.dataDir() + "/match_seat.jsonl";
}
// The longest a server holds a seat (--seat-grace-seconds is at most 600): an older
// journal names a seat that is surely gone.
constexpr double kLongestSeatGrace = 600;
// A restarted app cannot know when its last run's link went: it holds the seat here at
// least this long while asking for it.
constexpr double kRestoredSeatLeast = 10;
}  // namespace

RoomClient::RoomClient(Engine& engine, ServiceChannel& channel, LinkStarter startLink)
    : engine_(engine),
      channel_(channel),
      startLink_(std::move(startLink)),
      alive_(std::make_shared<bool>(true)),
      journal_(JournalPath(engine)) {
  // The registry has room for one client per engine and the newest takes it. Of() returns whatever
  // is stored here.
  auto& reg = engine_.Get<NetworkViewRegistry>();
  if (reg.client) Log::Warning("A second room client replaces the first on this engine");
  reg.client = this;
  auto on = [this](const char* name, void (RoomClient::*fn)(const json&)) {
    // These handlers capture a bare this with no alive_ check, so every id is kept for the
    // destructor to remove.
    handlers_.push_back(channel_.OnEvent(name, [this, fn](const json& e) { (this->*fn)(e); }));
  };
  on(ev::kJoined, &RoomClient::OnJoined);
  on(ev::kPlayerEntered, &RoomClient::OnPlayerEntered);
  on(ev::kPlayerLeft, &RoomClient::OnPlayerLeft);
  on(ev::kFlags, &RoomClient::OnFlags);
  on(ev::kScene, &RoomClient::OnScene);
  on(ev::kCall, &RoomClient::OnCall);
  on(ev::kList, &RoomClient::OnList);
  on(ev::kLeft, &RoomClient::OnLeftByServer);
  on(ev::kPlayerAway, &RoomClient::OnPlayerAway);
  on(ev::kPlayerBack, &RoomClient::OnPlayerBack);
  handlers_.push_back(channel_.OnLinkChanged([this](LinkState s, const Error& why) { OnLink(s, why); }));
}

RoomClient::~RoomClient() {
  *alive_ = false;
  // Answers still under way are covered differently: their callbacks hold a weak_ptr to alive_,
  // which expires with this object.
  for (HandlerId h : handlers_) channel_.RemoveHandler(h);
  auto& reg = engine_.Get<NetworkViewRegistry>();
  // A newer client may have taken the entry, and destroying the replaced one must not unregister
  // it.
  if (reg.client == this) reg.client = nullptr;
}

RoomClient* RoomClient::Of(Engine& engine) { return engine.Get<NetworkViewRegistry>().client; }

bool RoomClient::IsConnectedAndReady() const {
  return state_ == ClientState::ConnectedToMaster || state_ == ClientState::Joined;
}

// --- connection ---

bool RoomClient::ConnectUsingSettings() {
  if (state_ != ClientState::Disconnected) return false;
  state_ = ClientState::Connecting;
  // With the link already open, or no way to start one, the lobby call goes out directly and its
  // answer decides the outcome.
  if (channel_.linkState() == LinkState::Open || !startLink_) {
    EnterLobby();
    return true;
  }
  std::weak_ptr<bool> alive = alive_;
  startLink_().OnComplete([this, alive](const Task<DependencyStatus>& t) {
    // A link that closed in the meantime was handled by OnLink, which set Disconnected and raised
    // the event; going on would raise it twice.
    if (alive.expired() || state_ != ClientState::Connecting) return;
    if (t.IsCompletedSuccessfully() && t.Result() == DependencyStatus::Available) {
      EnterLobby();
      return;
    }
    state_ = ClientState::Disconnected;
    // A start that completed with a status other than Available carries no error of its own, so
    // one is built from the status.
    Error why = t.IsFaulted() ? t.error()
                              : Error(ServiceError::Unreachable, std::string("Server link: ") + khela::ToString(t.Result()));
    Log::Warning("Room service: " + why.message);
    disconnected.Raise(why);
  });
  return true;
}

void RoomClient::OnLink(LinkState state, const Error& why) {
  // The connection linked again by itself: back to the lobby, and to a held seat.
  if (state == LinkState::Open && held_ && state_ == ClientState::Disconnected) {
    state_ = ClientState::Connecting;
    EnterLobby();
    return;
  }
  // A closed link is reported once: after a failed connect or an earlier close the state is
  // already Disconnected and nothing is raised again.
  if (state != LinkState::Closed || state_ == ClientState::Disconnected) return;
  if (state_ == ClientState::Joined && room_.seatGrace > 0) {
    // A match seat is held on the server for a while: keep the room to take it back.
    held_ = room_;
    // The deadline counts from when this device noticed the loss: a link lost at clock 100 with a
    // grace of 60 is held until 160.
    heldUntil_ = engine_.unscaledTime() + room_.seatGrace;
    resumeAt_ = -1;
    state_ = ClientState::Disconnected;
    // Emptying room_ makes the accessors report no room while the seat is held; the copy in held_
    // keeps the name and the call count that Resume needs.
    room_ = Room{};
    roomCount_ = 0;
    roomList_.clear();
    Log::Warning("Room service disconnected, seat held: " + why.message);
    WatchHeldSeat();
    disconnected.Raise(why);
    return;
  }
  // The server took us out of any room when the link went; the game hears it as a leave.
  bool hadRoom = state_ == ClientState::Joined || state_ == ClientState::LeavingRoom ||
                 (Entering(state_) && leaveWhenEntered_);
  // If the link dropped while a held seat was being asked for, that seat is still wanted after the
  // next link, so its journal stays.
  if (!held_) journal_.Clear();
  state_ = ClientState::Disconnected;
  room_ = Room{};
  leaveWhenEntered_ = false;
  roomCount_ = 0;
  roomList_.clear();
  Log::Warning("Room service disconnected: " + why.message);
  // Raised after the fields are reset, so handlers already see no room and the Disconnected state.
  // The leave is heard before the disconnect.
  if (hadRoom) leftRoom.Raise();
  disconnected.Raise(why);
}

void RoomClient::EnterLobby() {
  state_ = ClientState::EnteringLobby;
  std::weak_ptr<bool> alive = alive_;
  channel_.Call(op::kConnect, json::object()).OnComplete([this, alive](const Task<json>& t) {
    if (alive.expired() || state_ != ClientState::EnteringLobby) return;
    if (t.IsFaulted()) {
      state_ = ClientState::Disconnected;
      Log::Warning("Room service refused the lobby: " + t.error().message);
      disconnected.Raise(t.error());
      return;
    }
    const json& r = t.Result();
    // A seat held in memory comes before the journal, and both come before the lobby. In either
    // case connectedToMaster is not raised here, because the client is on its way into a room.
    if (held_) {
      Resume();
      return;
    }
    if (RestoreKeptSeat()) return;
    roomCount_ = IntOf(r, "count");
    roomList_.clear();
    if (r.contains("rooms") && r["rooms"].is_array())
      for (const auto& e : r["rooms"])
        roomList_.push_back({StringOf(e, "name"), IntOf(e, "playerCount"), IntOf(e, "maxPlayers"),
                             BoolOf(e, "open", true)});
    state_ = ClientState::ConnectedToMaster;
    connectedToMaster.Raise();
  });
}

void RoomClient::OnList(const json& list) {
  roomCount_ = IntOf(list, "count");
  roomList_.clear();
  if (list.contains("rooms") && list["rooms"].is_array())
    for (const auto& e : list["rooms"])
      roomList_.push_back({StringOf(e, "name"), IntOf(e, "playerCount"), IntOf(e, "maxPlayers"),
                           BoolOf(e, "open", true)});
  roomListUpdated.Raise(roomList_);
}

// --- rooms ---

namespace {
json OptionsJson(const RoomCreateOptions& o) {
  json options = {{arg::kVisible, o.visible}, {arg::kOpen, o.open}, {arg::kMaxPlayers, o.maxPlayers},
                  {arg::kCleanupCacheOnLeave, o.cleanupCacheOnLeave}};
  if (!o.logic.empty()) options[arg::kLogic] = o.logic;
  // Copied last, so a logic option with the same key as a standard one replaces it. Anything but a
  // JSON object is ignored.
  if (o.logicOptions.is_object())
    for (const auto& [key, value] : o.logicOptions.items()) options[key] = value;
  return options;
}
}  // namespace

bool RoomClient::CreateRoom(const std::string& name, const RoomCreateOptions& o) {
  if (!InLobby()) return false;
  StartEntering(ClientState::CreatingRoom, op::kCreate, {{arg::kName, name}, {arg::kOptions, OptionsJson(o)}});
  return true;
}

bool RoomClient::JoinOrWaitRandomRoom(const RoomCreateOptions& o) {
  if (!InLobby()) return false;
  // Shares its state with JoinRandomRoom, which is how a refusal of either ends in
  // joinRandomFailed. This one sends room options where the other sends at most a lobby name.
  StartEntering(ClientState::JoiningRandomRoom, op::kJoinRandom, {{arg::kOptions, OptionsJson(o)}});
  return true;
}

bool RoomClient::JoinRoom(const std::string& name) {
  if (!InLobby()) return false;
  StartEntering(ClientState::JoiningRoom, op::kJoin, {{arg::kName, name}});
  return true;
}

bool RoomClient::JoinRandomRoom(const std::string& lobby) {
  if (!InLobby()) return false;
  json args = json::object();
  if (!lobby.empty()) args[arg::kLobby] = lobby;
  StartEntering(ClientState::JoiningRandomRoom, op::kJoinRandom, std::move(args));
  return true;
}

// Common path of creating and joining. The given state marks which request is under way, and the
// answer compares against it to know whether it still matters and which failure event to raise.
void RoomClient::StartEntering(ClientState state, const char* opName, json args) {
  state_ = state;
  leaveWhenEntered_ = false;
  std::weak_ptr<bool> alive = alive_;
  channel_.Call(opName, std::move(args)).OnComplete([this, alive, state](const Task<json>& t) {
    if (alive.expired() || state_ != state) return;  // the room's state came first, or the link went
    if (!t.IsFaulted()) {
      state_ = ClientState::EnteringRoom;
      return;
    }
    // The client is back in the lobby before the failure is raised, so a handler can try another
    // room at once, for example create one after a failed join.
    state_ = channel_.linkState() == LinkState::Open ? ClientState::ConnectedToMaster : ClientState::Disconnected;
    // Taken and cleared before any handler runs, since a handler may start a new entry that this
    // old wish must not end.
    bool leaving = leaveWhenEntered_;
    leaveWhenEntered_ = false;
    const Error& e = t.error();
    if (state == ClientState::CreatingRoom) createRoomFailed.Raise(e.code, e.message);
    else if (state == ClientState::JoiningRoom) joinRoomFailed.Raise(e.code, e.message);
    else joinRandomFailed.Raise(e.code, e.message);
    // A leave asked for during an entry that was then refused still ends in leftRoom.
    if (leaving) leftRoom.Raise();
  });
}

int RoomClient::ReconnectSecondsLeft() const {
  return held_ ? WholeSecondsUntil(heldUntil_, engine_.unscaledTime()) : 0;
}

bool RoomClient::IsAway(int actor) const {
  return std::any_of(room_.away.begin(), room_.away.end(), [actor](const Room::Away& a) { return a.actor == actor; });
}

int RoomClient::AwaySecondsLeft(int actor) const {
  for (const Room::Away& a : room_.away)
    if (a.actor == actor) return WholeSecondsUntil(a.until, engine_.unscaledTime());
  return 0;
}

// Needs held_ to be set. It uses the same JoiningRoom state as an ordinary join; held_ is what
// tells the two apart. The seat stays in held_ until OnJoined confirms the return.
void RoomClient::Resume() {
  std::string name = held_->name;
  state_ = ClientState::JoiningRoom;
  resumeAt_ = -1;
  resumeAsked_ = true;
  std::weak_ptr<bool> alive = alive_;
  // With how many calls it got: those its dead link lost come again before the rest.
  channel_.Call(op::kResume, {{arg::kName, name}, {arg::kAfter, held_->calls}}).OnComplete([this, alive](const Task<json>& t) {
    if (alive.expired()) return;
    // Cleared before the state check: even an answer that no longer matters means nothing is on
    // its way, and WatchHeldSeat will not give the seat up while this is set.
    resumeAsked_ = false;
    if (state_ != ClientState::JoiningRoom || !held_) return;
    if (!t.IsFaulted()) {
      state_ = ClientState::EnteringRoom;
      return;
    }
    const Error& e = t.error();
    // The link went while asking: the next link asks again (OnLink).
    if (e.code == ServiceError::LinkLost) return;
    // The seconds are rounded up, so a seat with 0.3 seconds left counts as 1 and passes. The
    // retry would be due after a full second, so WatchHeldSeat ends the seat first.
    if (ResumeMayGoAgain(e.code) && ReconnectSecondsLeft() > 0) {
      Log::Info("Taking the seat back: " + e.message + "; asking again");
      resumeAt_ = engine_.unscaledTime() + kResumeRetrySeconds;
      WatchHeldSeat();
      return;
    }
    // The seat is gone (its time ran out, or the match ended): the game hears a leave.
    GiveUpHeldSeat("Taking the seat back: " + e.message);
  });
}

// Posts one check to the dispatcher, and each check posts the next while the seat is held.
// watching_ keeps this to a single chain however often it is called.
void RoomClient::WatchHeldSeat() {
  if (watching_ || !held_) return;
  watching_ = true;
  std::weak_ptr<bool> alive = alive_;
  engine_.dispatcher().Post([this, alive] {
    if (alive.expired()) return;
    // Must be cleared before the call at the end of this check, which would otherwise return at
    // once and stop the watch.
    watching_ = false;
    if (!held_ || state_ == ClientState::EnteringRoom) return;  // back, or its room's state on its way
    const double now = engine_.unscaledTime();
    const bool linked = channel_.linkState() == LinkState::Open;
    if (now + 1e-9 >= heldUntil_ && !resumeAsked_) {
      // The server gives the seat up at this time; an answer on its way decides instead.
      GiveUpHeldSeat("The held seat's time ran out");
      return;
    }
    // A resumeAt_ of -1 means no retry is waiting; without the test for it, any clock value would
    // count as due. With the link down nothing is sent, and OnLink starts over when it opens.
    if (state_ == ClientState::JoiningRoom && resumeAt_ >= 0 && now + 1e-9 >= resumeAt_ && linked && !resumeAsked_)
      Resume();
    WatchHeldSeat();
  });
}

// Called from EnterLobby only when no seat is held in memory. It builds just the part of the room
// that Resume and the deadline need; OnJoined fills in the rest from the server.
bool RoomClient::RestoreKeptSeat() {
  if (!KeepSeatsAcrossRestarts) return false;
  std::optional<SeatJournal::Kept> kept = journal_.Load();
  if (!kept) return false;
  Room r;
  r.name = StringOf(kept->joined, "name");
  r.logic = StringOf(kept->joined, "logic");
  if (auto grace = kept->joined.find("seatGraceSeconds"); grace != kept->joined.end() && grace->is_number())
    r.seatGrace = grace->get<double>();
  // A journal without a numeric grace leaves seatGrace at 0 and is discarded here, like one that
  // is too old.
  if (r.seatGrace <= 0 || kept->secondsSinceWritten > kLongestSeatGrace) {
    journal_.Clear();
    return false;
  }
  Log::Info("Taking back the match seat of the last run");
  // Resume reports this number to the server, so it is read before the calls are moved into
  // replay_ below.
  r.calls = kept->calls.size();
  held_ = std::move(r);
  // With a grace of 60, a journal written 45 seconds ago leaves 15 seconds; one written 58 seconds
  // ago would leave 2 and gets the minimum of 10.
  heldUntil_ = engine_.unscaledTime() + std::max(kRestoredSeatLeast, held_->seatGrace - kept->secondsSinceWritten);
  restoring_ = true;
  replay_ = std::move(kept->calls);
  Resume();
  WatchHeldSeat();
  return true;
}

bool RoomClient::ReplayRestoredMatch() {
  if (!replayPending_) return false;
  // Cleared before the calls are handed over, so a second ReplayRestoredMatch from a handler
  // returns false instead of replaying again.
  replayPending_ = false;
  // The calls move to a local list because handlers may leave the room, and FinishLeaving clears
  // replay_, which must not be the list being walked.
  std::vector<json> calls = std::move(replay_);
  replay_.clear();
  replaying_ = true;
  // The room is checked again before each call: once a handler leaves, the remaining calls are
  // skipped.
  for (const json& c : calls)
    if (InRoom()) DeliverCall(c);
  replaying_ = false;
  return true;
}

void RoomClient::GiveUpHeldSeat(const std::string& why) {
  // Cleared on both paths, so a later lobby entry does not ask for this seat again.
  journal_.Clear();
  if (restoring_) {
    // The last run's seat is gone: nothing of it reaches the game, which is in the lobby.
    Log::Info("The last run's match seat is no longer held");
    restoring_ = false;
    replay_.clear();
    held_.reset();
    resumeAt_ = -1;
    // In other states the link is down or a lobby entry is under way, and that entry raises
    // connectedToMaster itself. Here EnterLobby had returned early for the resume, so the event is
    // raised in its place.
    if (state_ == ClientState::JoiningRoom) {
      const bool linked = channel_.linkState() == LinkState::Open;
      state_ = linked ? ClientState::ConnectedToMaster : ClientState::Disconnected;
      if (linked) connectedToMaster.Raise();
    }
    return;
  }
  Log::Warning(why);
  // Reset before leftRoom, so that Reconnecting() is already false for its handlers. Unlike the
  // restored case, leftRoom is the only event raised here, even when the client ends up in the
  // lobby.
  held_.reset();
  resumeAt_ = -1;
  // In the lobby when the link is up; a lobby entry under way goes on by itself.
  if (state_ == ClientState::JoiningRoom)
    state_ = channel_.linkState() == LinkState::Open ? ClientState::ConnectedToMaster : ClientState::Disconnected;
  leftRoom.Raise();
}

void RoomClient::OnPlayerAway(const json& e) {
  if (!InRoom() || StringOf(e, "room") != room_.name) return;
  RoomPlayer p{IntOf(e, "actor"), StringOf(e, "id")};
  const int seconds = IntOf(e, "seconds");
  // Removing an older entry first keeps one per actor, so a second drop replaces the deadline and
  // AwaySecondsLeft finds the current one.
  std::erase_if(room_.away, [&](const Room::Away& a) { return a.actor == p.actor; });
  room_.away.push_back({p.actor, engine_.unscaledTime() + seconds});
  playerAway.Raise(p, seconds);
}

void RoomClient::OnPlayerBack(const json& e) {
  if (!InRoom() || StringOf(e, "room") != room_.name) return;
  RoomPlayer p{IntOf(e, "actor"), StringOf(e, "id")};
  std::erase_if(room_.away, [&](const Room::Away& a) { return a.actor == p.actor; });
  playerBack.Raise(p);
}

void RoomClient::OnJoined(const json& e) {
  // A joined event is taken only while an entry is under way; one that comes after the link
  // dropped or the entry was refused would otherwise put the client in a room it has given up.
  if (!Entering(state_)) return;
  Room r;
  r.name = StringOf(e, "name");
  r.maxPlayers = IntOf(e, "maxPlayers");
  r.open = BoolOf(e, "open", true);
  r.visible = BoolOf(e, "visible", true);
  r.localActor = IntOf(e, "actor");
  r.master = IntOf(e, "master");
  if (auto info = e.find("logicInfo"); info != e.end()) r.logicInfo = *info;
  r.lobby = StringOf(e, "lobby");
  r.logic = StringOf(e, "logic");
  if (auto grace = e.find("seatGraceSeconds"); grace != e.end() && grace->is_number()) r.seatGrace = grace->get<double>();
  if (e.contains("players") && e["players"].is_array())
    for (const auto& p : e["players"]) r.players.push_back({IntOf(p, "actor"), StringOf(p, "id")});
  room_ = std::move(r);
  state_ = ClientState::Joined;
  // The count carries over because the new room starts at 0. A seat held after 12 calls that then
  // gets 3 missed ones stands at 15, which is what the next resume must report.
  if (BoolOf(e, "resumed", false) && held_) {
    // Back in the held seat; the calls it missed follow this event.
    room_.calls = held_->calls;
    held_.reset();
    if (restoring_) {
      // The last run's seat: the game opens the match and asks for what it did so far.
      restoring_ = false;
      journal_.Continue();
      // Set before the event, so its handler can replay at once; if it only opens a screen, OnCall
      // queues newer calls behind the old ones until the replay.
      replayPending_ = true;
      matchRestored.Raise();
      return;
    }
    Log::Info("Back in the held seat of room " + room_.name + " as actor " + std::to_string(room_.localActor));
    seatResumed.Raise();
    return;
  }
  // A match room's events are kept for a restart.
  if (room_.seatGrace > 0 && KeepSeatsAcrossRestarts) journal_.Start(e);
  else if (journal_.active()) journal_.Clear();
  // LeaveRoom works here because state_ is already Joined. Returning skips createdRoom and
  // joinedRoom, so the game hears only the leave.
  if (leaveWhenEntered_) {
    leaveWhenEntered_ = false;
    LeaveRoom(leaveInactive_);
    return;
  }
  if (BoolOf(e, "created", false)) createdRoom.Raise();
  // A createdRoom handler may already have left, so the state is tested again before joinedRoom
  // and once more before the scene is loaded.
  if (state_ == ClientState::Joined) joinedRoom.Raise();
  if (state_ == ClientState::Joined && AutomaticallySyncScene && e.contains("scene")) LoadRoomScene(e["scene"]);
}

bool RoomClient::LeaveRoom(bool becomeInactive) {
  if (Entering(state_)) {
    // Nothing is sent yet: OnJoined sends the leave once the room is entered, or the failed entry
    // raises leftRoom. If asked twice, the last becomeInactive counts.
    leaveWhenEntered_ = true;
    leaveInactive_ = becomeInactive;
    return true;
  }
  if (state_ == ClientState::LeavingRoom) return true;
  if (state_ != ClientState::Joined) return false;
  state_ = ClientState::LeavingRoom;
  std::weak_ptr<bool> alive = alive_;
  channel_.Call(op::kLeave, {{arg::kBecomeInactive, becomeInactive}}).OnComplete([this, alive](const Task<json>& t) {
    // If the link closed first, OnLink has already raised leftRoom, and if the server removed this
    // member, the state has changed too.
    if (alive.expired() || state_ != ClientState::LeavingRoom) return;
    if (t.IsFaulted()) Log::Warning("Leaving the room: " + t.error().message);
    // A refused leave also ends the room on this device; the refusal is only logged.
    FinishLeaving();
  });
  return true;
}

void RoomClient::FinishLeaving() {
  journal_.Clear();
  // Restored calls that were never replayed are dropped with their room, or they would hold back
  // the calls of the next one.
  replayPending_ = false;
  replay_.clear();
  room_ = Room{};
  state_ = channel_.linkState() == LinkState::Open ? ClientState::ConnectedToMaster : ClientState::Disconnected;
  leftRoom.Raise();
}

void RoomClient::OnLeftByServer(const json& e) {
  // A leave we asked for ends with its answer; this is for the server taking us out.
  if (state_ == ClientState::Joined && StringOf(e, "room") == room_.name) FinishLeaving();
}

void RoomClient::OnPlayerEntered(const json& e) {
  // The name check drops late events of a room this client was in before.
  if (!InRoom() || StringOf(e, "room") != room_.name) return;
  RoomPlayer p{IntOf(e, "actor"), StringOf(e, "id")};
  room_.players.push_back(p);
  playerEntered.Raise(p);
}

void RoomClient::OnPlayerLeft(const json& e) {
  if (!InRoom() || StringOf(e, "room") != room_.name) return;
  int actor = IntOf(e, "actor");
  auto it = std::find_if(room_.players.begin(), room_.players.end(), [&](const RoomPlayer& p) { return p.actor == actor; });
  if (it == room_.players.end()) return;
  // Copied because erasing invalidates the iterator, while playerLeft still needs the player.
  RoomPlayer p = *it;
  room_.players.erase(it);
  std::erase_if(room_.away, [actor](const Room::Away& a) { return a.actor == actor; });
  // Updated before playerLeft is raised, so a handler asking IsMasterClient gets the new answer.
  // Without a "master" field the old one stays.
  room_.master = IntOf(e, "master", room_.master);
  playerLeft.Raise(p);
}

void RoomClient::OnFlags(const json& e) {
  if (!InRoom() || StringOf(e, "room") != room_.name) return;
  // The current values are the fallbacks, so an event that carries one flag leaves the other
  // alone.
  room_.open = BoolOf(e, "open", room_.open);
  room_.visible = BoolOf(e, "visible", room_.visible);
}

void RoomClient::SetOpen(bool open) {
  if (!InRoom()) return;
  // Changes here without waiting for the answer; OnFlags later sets whatever the server reports.
  room_.open = open;
  channel_.Call(op::kSetOpen, {{arg::kOpen, open}}).OnComplete([](const Task<json>& t) {
    if (t.IsFaulted()) Log::Warning("Setting the room open flag: " + t.error().message);
  });
}

void RoomClient::SetVisible(bool visible) {
  if (!InRoom()) return;
  room_.visible = visible;
  channel_.Call(op::kSetVisible, {{arg::kVisible, visible}}).OnComplete([](const Task<json>& t) {
    if (t.IsFaulted()) Log::Warning("Setting the room visible flag: " + t.error().message);
  });
}

// --- scenes ---

void RoomClient::OnScene(const json& e) {
  if (InRoom() && AutomaticallySyncScene && StringOf(e, "room") == room_.name && e.contains("scene"))
    LoadRoomScene(e["scene"]);
}

void RoomClient::LoadRoomScene(const json& scene) {
  // A scene arrives as a build index or as a name, and any other type is ignored. The scene
  // already active is not loaded again, which would restart it.
  if (scene.is_number_integer()) {
    int index = scene.get<int>();
    if (!engine_.HasScene(index)) {
      Log::Warning("The room's scene " + std::to_string(index) + " is not in this build");
      return;
    }
    if (engine_.activeScene().index != index) engine_.LoadScene(index);
  } else if (scene.is_string()) {
    const std::string& name = scene.get_ref<const std::string&>();
    if (engine_.SceneIndexByName(name) < 0) {
      Log::Warning("The room's scene " + name + " is not in this build");
      return;
    }
    if (engine_.activeScene().name != name) engine_.LoadScene(name);
  }
}

void RoomClient::LoadSceneForRoom(int buildIndex) {
  // The local load happens in any state, even outside a room; only the master client passes it on.
  engine_.LoadScene(buildIndex);
  if (!IsMasterClient()) return;
  channel_.Call(op::kLoadScene, {{arg::kScene, buildIndex}}).OnComplete([](const Task<json>& t) {
    if (t.IsFaulted()) Log::Warning("Loading a scene for the room: " + t.error().message);
  });
}

void RoomClient::LoadSceneForRoom(const std::string& name) {
  engine_.LoadScene(name);
  if (!IsMasterClient()) return;
  channel_.Call(op::kLoadScene, {{arg::kScene, name}}).OnComplete([](const Task<json>& t) {
    if (t.IsFaulted()) Log::Warning("Loading a scene for the room: " + t.error().message);
  });
}

// --- calls ---

bool RoomClient::SendCall(int32_t view, const std::string& method, const wire::RpcArgs& args) {
  if (!InRoom()) {
    Log::Warning("Call " + method + " not sent: in no room");
    return false;
  }
  // JSON has no form for NaN or infinity, so such arguments are stopped before encoding.
  if (!wire::EncodableArgs(args)) {
    Log::Warning("Call " + method + " not sent: a float argument is not finite");
    return false;
  }
  channel_.Call(op::kCall, {{arg::kView, view}, {arg::kMethod, method}, {arg::kArgs, wire::EncodeArgs(args)}})
      .OnComplete([method](const Task<json>& t) {
        if (t.IsFaulted()) Log::Warning("Call " + method + " refused: " + t.error().message);
      });
  // True means the call was handed to the channel; a refusal by the server comes later and is only
  // logged.
  return true;
}

Task<json> RoomClient::Request(const std::string& method, const wire::RpcArgs& args) {
  // Failures found here come back as a failed task, so callers handle them in the same place as
  // the server's refusals.
  if (!InRoom())
    return Task<json>::FromError(Error(static_cast<int>(wire::RoomError::NotInRoom),
                                       wire::RoomErrorMessage(wire::RoomError::NotInRoom)));
  if (!wire::EncodableArgs(args))
    return Task<json>::FromError(Error(static_cast<int>(wire::RoomError::BadArguments), "a float argument is not finite"));
  return channel_.CallOnce(op::kRequest, {{arg::kMethod, method}, {arg::kArgs, wire::EncodeArgs(args)}});
}

void RoomClient::OnCall(const json& e) {
  if (!InRoom()) return;
  // Counts each call that arrives, even one DeliverCall will drop, because the total tells the
  // server where to go on after a lost link. A call left out would be sent again.
  ++room_.calls;
  journal_.Add(e);
  if (replayPending_) {
    replay_.push_back(e);  // after what the restored match did before
    return;
  }
  DeliverCall(e);
}

void RoomClient::DeliverCall(const json& e) {
  std::string method = StringOf(e, "method");
  auto args = wire::DecodeArgs(e.contains("args") ? e["args"] : json());
  if (!e.contains("view") || !e["view"].is_number_integer() || !args) {
    Log::Debug("Dropped a malformed call " + method);
    return;
  }
  int32_t id = e["view"].get<int32_t>();
  auto& views = engine_.Get<NetworkViewRegistry>().views;
  // Looked up afresh for each call, since the handler of an earlier one may have changed which
  // views are registered. A call for an absent view is not kept for later.
  auto it = views.find(id);
  if (it == views.end()) {
    Log::Debug("Dropped call " + method + " for unknown view " + std::to_string(id));
    return;
  }
  // False means only that no handler has this name; wrong argument types are reported by the view
  // itself. A missing "actor" reads as 0, the same as a call from the server's room logic.
  if (!it->second->Deliver(method, *args, CallInfo{IntOf(e, "actor")}))
    Log::Debug("Dropped call " + method + ": view " + std::to_string(id) + " has no such method");
}

}  // namespace khela
