#pragma once
// The lobby of one server: rooms, matchmaking and the relay of remote calls between
// the members of a room. Pure and thread-safe: no sockets and no files. It speaks to
// connections only through the Push callbacks (one event per call: JSON, or the
// printed text of a relayed call), which run under the room's lock so that every
// member of a room sees its events in one order; they must only queue the frame and
// never call back into the lobby.
//
// Locks: each room has its own; the lobby's lock covers only the directory (rooms
// by name, matchmaking, connections, call budgets, the room list). A relayed call
// or a room logic's request (and the wallet transfer it may wait for) holds only
// its room's lock, so rooms never wait for each other. Membership changes take the
// room's lock, then the lobby's, and run the logic's hooks once the lobby's is
// released. A room's members and flags change only under both locks.
//
// Rules kept here:
//  - a room's name is unique while the room exists; the last member to leave removes it;
//  - actor numbers count from 1 in join order and are never reused within a room;
//  - the master client is the member with the lowest actor number;
//  - a player holds at most one seat in a room, however many connections it has;
//  - a call is relayed to every other member, never back to the sender, in the order
//    the sender sent it; calls from non-members, oversized calls and floods are
//    refused and counted, and reach nobody.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/wire/rooms.h"
#include "server/rooms/room_logic.h"

namespace khela::rooms {

struct RoomOptions {
  bool visible = true;
  bool open = true;
  int maxPlayers = 0;               // 0: no limit; at most 255
  bool cleanupCacheOnLeave = true;  // kept and reported; the service caches no events
  std::string logic;                // server-side behaviour kind; empty for a plain relay room
  int64_t stake = 0;                // coins a player stakes, for logic that takes stakes
  // Random joins meet only rooms of one lobby: "" for plain rooms, the logic's key
  // otherwise (the logic kind unless its Configure names another).
  std::string lobby;
};

struct RoomSummary {
  std::string name;
  int playerCount = 0;
  int maxPlayers = 0;
  bool open = true;
  bool visible = true;
};

struct LobbyLimits {
  size_t maxNameBytes = 128;
  size_t maxMethodBytes = 64;
  size_t maxCallBytes = 4096;  // method name and arguments as JSON text
  size_t maxArgs = 32;
  double callsPerSecond = 60;  // sustained rate per player (all its connections together)
  double callBurst = 120;      // calls allowed at once
  size_t maxListedRooms = 50;
  size_t maxLobbyBytes = 64;  // rooms named in one list; the count is always exact
  // Lobby members get at most one "room.list" per interval; changes within it are
  // sent with the next operation (or Tick) after it has passed.
  double listInterval = 1.0;
  // A member of a match under way (RoomLogic::HoldsSeats) whose link drops keeps its
  // seat this long for the same player to take back; 0 holds no seat.
  double seatGraceSeconds = 0;
  // Events a held seat keeps for its return; one more gives the seat up at the next tick.
  size_t maxMissedEvents = 1024;
  // Calls a match seat keeps after they went out on its link: those the link lost before
  // the server noticed it was dead go again to a return that says how many it got.
  size_t recentCalls = 256;
};

// A relayed call as its event carries it, with what the call's checks need: built
// from a parsed request by Lobby::Call, or read straight from a request frame's text
// (call_frame.h), so that both print the same event.
struct CallText {
  bool typed = false;    // a view 0 to 2^31-1, a non-empty method, arguments an array or absent
  bool decodes = false;  // every argument a typed value of the wire (wire::DecodeArgs)
  int32_t view = 0;
  size_t methodBytes = 0;       // the method's name, unescaped
  size_t argsBytes = 0;         // the arguments printed ("null" when absent), as the size limit counts them
  size_t argCount = 0;
  std::string_view methodJson;  // the method printed as a JSON string
  std::string_view argsJson;    // the arguments printed, "[]" when absent
};

struct Caller {
  ConnectionId connection = 0;
  std::string playerId;  // empty: not signed in
};

// Outcome of one lobby operation: code 0 and a result, or the error it was refused with.
struct OpResult : OpError {
  nlohmann::json result = nlohmann::json::object();

  OpResult() = default;
  // A refusal, as room logic or a booking gave it.
  OpResult(const OpError& refused) : OpError(refused), result(nullptr) {}
  bool ok() const { return code == 0; }
  static OpResult Fail(wire::RoomError e) { return OpError(static_cast<int>(e), wire::RoomErrorMessage(e)); }
};

struct LobbyCounters {
  uint64_t roomsCreated = 0;
  uint64_t joins = 0;
  uint64_t joinFailures = 0;
  uint64_t callsRelayed = 0;    // calls accepted from members
  uint64_t callDeliveries = 0;  // frames pushed for them (one per receiving member)
  uint64_t refusedNotMember = 0;
  uint64_t refusedTooLarge = 0;
  uint64_t refusedRateLimited = 0;
  uint64_t refusedBadArguments = 0;
  uint64_t refusedReserved = 0;  // a member's copy of a call only the server makes
  uint64_t rooms = 0;    // rooms now
  uint64_t players = 0;  // members of rooms now
};

class Lobby {
 public:
  using Push = std::function<void(ConnectionId, const nlohmann::json& event)>;
  // Takes an event already printed (relayed calls: one text shared by every receiver).
  using PushText = std::function<void(ConnectionId, const std::shared_ptr<const std::string>& event)>;
  using Clock = std::function<double()>;  // monotonic seconds

  // `host` serves room logic (random draws, wallet); it may be null when no logic kind
  // is registered.
  Lobby(Push push, Clock clock, RoomHost* host = nullptr, LobbyLimits limits = {});
  ~Lobby();
  Lobby(const Lobby&) = delete;
  Lobby& operator=(const Lobby&) = delete;

  void RegisterLogic(std::string kind, RoomLogicFactory factory);
  // Calls only the server's room logic makes on `view`: a member's relay of one of
  // these names there is refused (32015) in every room, so no client can pass a copy
  // of them off to the others. Set before serving.
  void ReserveCalls(int32_t view, std::vector<std::string> methods);
  // Where printed events go (set before the first call); without it they are parsed
  // and go through Push.
  void SetPushText(PushText push) { pushText_ = std::move(push); }

  // Enters the lobby: the connection gets "room.list" events while it is in no room.
  OpResult Connect(const Caller& c);
  OpResult List(const Caller& c) const;
  OpResult Create(const Caller& c, std::string name, const RoomOptions& options);
  // Joining a room where the player's seat is held (its link dropped) takes that seat
  // back: "room.joined" with "resumed" true, then the events it missed, in order.
  // `after`: how many calls of the room the returning device got (the calls it lost
  // with its link go again); none: only the events kept since the server noticed.
  OpResult Join(const Caller& c, const std::string& name, std::optional<uint64_t> after = std::nullopt);
  // Only the taking back: no held seat of the player there (none, or its time ran out)
  // is refused with SeatGone and seats nothing.
  OpResult ResumeSeat(const Caller& c, const std::string& name, std::optional<uint64_t> after = std::nullopt);
  // Joins the longest-waiting room of `lobby` that is visible, open and not full. With
  // `wait` (the options a room of that lobby is made with) a join that finds none is
  // not refused: the server opens such a room under a name of its own and seats the
  // player there, where the next random join of the lobby finds it. Finding and
  // opening happen under one hold of the directory, so two players who look at the
  // same moment always meet. `lobby` empty: the lobby the options settle to.
  OpResult JoinRandom(const Caller& c, const std::string& lobby = "", const RoomOptions* wait = nullptr);
  OpResult Leave(const Caller& c, bool becomeInactive);
  OpResult SetOpen(const Caller& c, bool open);
  OpResult SetVisible(const Caller& c, bool visible);
  OpResult Call(const Caller& c, const nlohmann::json& view, const nlohmann::json& method,
                const nlohmann::json& args);
  // The same for a call already in its printed form.
  OpResult Relay(const Caller& c, const CallText& call);
  // The master client loads a scene (build index or name) for the room.
  OpResult LoadScene(const Caller& c, const nlohmann::json& scene);
  OpResult Request(const Caller& c, const nlohmann::json& method, const nlohmann::json& args);
  // The connection is gone: leaves its room (the others get "room.playerLeft"), or,
  // with `holdSeat` in a match under way, keeps its seat for the grace time (the others
  // get "room.playerAway"). A sign-out holds nothing.
  void Disconnected(ConnectionId connection, bool holdSeat = true);
  // Sends a held-back room list once its interval has passed.
  void Tick();
  // The server is stopping: room logic sees the members' leaving as the server's, not
  // theirs (a board match is not decided by the order the links close).
  void BeginShutdown();

  size_t RoomCount() const;
  std::vector<RoomSummary> Rooms() const;
  LobbyCounters Counters() const;
  // Prometheus text lines of the counters.
  std::string MetricsText() const;

 private:
  // Sets the room's open or visible flag; members hear of a change, the lobby's list follows.
  OpResult SetFlag(const Caller& c, bool RoomOptions::*flag, bool value);
  struct Room;
  struct Conn;
  struct Bucket;
  class Context;

  // The room's visible flag cleared by its logic, as SetFlag would: called under the
  // room's lock (never the lobby's).
  void Unlist(Room& room);

  // The lobby's record of a connection, now acting for `playerId`.
  Conn& ConnFor(ConnectionId id, const std::string& playerId);
  // One connection of the player is gone from the lobby's records.
  void Forget(const std::string& playerId);
  bool Joinable(const Room& r) const;
  // The room logic for `options.logic` (none for a plain room), configured, with the
  // settled options, and the player admitted by it; a failed result refuses.
  OpResult Prepare(const std::string& playerId, RoomOptions& settled, std::unique_ptr<RoomLogic>& logic);
  // Lobby's lock held: the longest-waiting room of `lobby` where the player has no seat.
  Room* FirstJoinable(const std::string& lobby, const std::string& playerId) const;
  // Both locks held: adds the prepared room to the directory under `name` (empty: one
  // the server picks) and seats its creator.
  OpResult Open(Conn& conn, const Caller& c, std::string name, const std::shared_ptr<Room>& room,
                RoomOptions settled, std::unique_ptr<RoomLogic> logic, std::function<void()>& hook);
  void Reindex(Room& r);
  // Both locks held. Seats the member; the logic's hook is left to `hook`, to run
  // under the room's lock alone.
  OpResult Enter(Conn& conn, ConnectionId id, const std::string& playerId, const std::shared_ptr<Room>& room,
                 bool created, std::function<void()>& hook);
  void RemoveMember(ConnectionId id, Conn& conn, bool inactive, std::function<void()>& hook);
  OpResult JoinByName(const Caller& c, const std::string& name, bool resumeOnly, std::optional<uint64_t> after);
  // Both locks held: the seat of `actor` is given up (a leave, or a held seat's end).
  void RemoveSeat(const std::shared_ptr<Room>& room, int actor, bool inactive, std::function<void()>& hook);
  // Both locks held: the dropped connection's seat is kept for its player.
  void HoldSeat(Room& room, ConnectionId id);
  // Both locks held: the player takes its held seat back on connection `conn`.
  OpResult Resume(Conn& conn, const Caller& c, const std::shared_ptr<Room>& room, std::optional<uint64_t> after);
  // Room's lock held: held seats whose time ran out (or whose missed events overflowed)
  // are given up under the player-left rules.
  void ExpireSeats(const std::shared_ptr<Room>& room);
  // Room's lock held: an event for one member; a held seat keeps it for its return.
  void Deliver(Room& room, const Member& m, const nlohmann::json& event);
  // `call`: the event is a "room.call" (a match seat keeps those it sent, for a return).
  void DeliverText(Room& room, const Member& m, const std::shared_ptr<const std::string>& event, bool call = false);
  void NoteCall(Room& room, int actor, const std::shared_ptr<const std::string>& event);
  // The room the connection sits in (null: none), looked up under the lobby's lock.
  std::shared_ptr<Room> RoomOf(ConnectionId id) const;
  void PushToRoom(Room& r, const nlohmann::json& event, ConnectionId except);
  void ListChanged();
  void FlushList();
  // FlushList for calls, which hold the lobby's lock only shared: the lock is taken
  // exclusively only when a held-back list is due.
  void FlushDueList();
  nlohmann::json ListJson() const;
  nlohmann::json RoomJson(const Room& r) const;
  bool TakeToken(Conn& conn);
  // Counts a refused call or request by its reason.
  void Count(wire::RoomError refusal) const;
  // Lobby's lock shared: the caller's room once a call or request from it is admitted:
  // the caller sits in a room, `check(room)` finds nothing against it, and the player
  // has budget left. Else null, with the (counted) reason in `refused`.
  template <typename Check>
  std::shared_ptr<Room> Admit(const Caller& c, Check check, wire::RoomError& refused);
  // Room's lock held: the caller's seat now (null, counted, when it has none).
  const Member* Seat(const Room& room, ConnectionId id) const;
  std::optional<wire::RoomError> CallRefusal(const CallText& call) const;
  void SendText(ConnectionId to, const std::shared_ptr<const std::string>& event);

  Push push_;
  PushText pushText_;
  Clock clock_;
  RoomHost* host_;
  LobbyLimits limits_;

  mutable std::shared_mutex mu_;  // the directory (see the top of this file)
  std::unordered_map<std::string, std::shared_ptr<Room>> rooms_;
  std::map<std::string, std::map<uint64_t, Room*>> joinable_;  // by lobby, then creation order
  std::map<uint64_t, Room*> visible_;   // by creation order
  std::unordered_map<ConnectionId, Conn> conns_;
  std::unordered_map<std::string, Bucket> buckets_;  // by player id
  std::unordered_set<ConnectionId> inLobby_;
  std::unordered_map<std::string, RoomLogicFactory> logics_;
  std::map<int32_t, std::unordered_set<std::string>> reserved_;  // by view; read without a lock once serving
  uint64_t nextSeq_ = 1;
  uint64_t unnamed_ = 0;
  // Written under mu_; calls read them without it to see whether a held-back list is due.
  std::atomic<bool> listDirty_{false};
  std::atomic<double> listDueAt_{0};  // when a held-back list may go out
  std::atomic<bool> stopping_{false};  // set under mu_, read by room logic under its room lock
  double lastListPush_ = 0;
  bool listPushed_ = false;
  LobbyCounters counters_;  // membership counters, under mu_
  // Counted by calls and requests, which hold the lobby's lock shared.
  struct CallCounters {
    std::atomic<uint64_t> relayed{0}, deliveries{0}, notMember{0}, tooLarge{0}, rateLimited{0}, badArguments{0}, reserved{0};
  };
  mutable CallCounters calls_;
};

}  // namespace khela::rooms
