/*
 * Seats players in rooms and passes events between them. Most operations find the connection's
 * room, lock it, then lock the lobby, change seats and indexes, and push JSON events. A relayed
 * call needs the lobby's lock just to be admitted and goes out under the room's alone. Where both
 * locks are held, the room's is taken first. Callbacks into room logic are prepared under both and
 * run once the lobby's is released, because logic can call back into the lobby. In rooms with
 * logic, a dropped player's seat may be held and its missed events replayed on return.
 */
#include "server/rooms/lobby.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <set>
#include <sstream>

namespace khela::rooms {

using nlohmann::json;
using wire::RoomError;

// Members and options are written under both locks, so holding either one is enough to read them.
// The scene, the held seats and the call logs change under `mu` alone, so the lobby's lock does
// not cover them. Name, seq and logic are set once in Open.
struct Lobby::Room {
  std::mutex mu;      // the room's lock: its relay, scene and logic
  bool gone = false;  // removed from the lobby (under both locks)
  std::string name;
  RoomOptions options;
  // Creation order: an older room has the smaller number. It keys the joinable and visible indexes
  // and sorts Rooms().
  uint64_t seq = 0;
  // Numbers are not reused: if actor 2 leaves a room of 1, 2 and 3, the next to enter is 4. This
  // keeps `members` sorted by a plain push_back and leaves 0 free to mean no seat, or the room
  // itself.
  int nextActor = 1;
  std::vector<Member> members;  // ascending actor numbers: front() is the master
  json scene;                   // null until the master loads one for the room
  std::unique_ptr<RoomLogic> logic;
  // Seats kept for members whose link dropped (connection 0), by actor: until when,
  // and the events they missed meanwhile, for their return.
  struct Missed {
    std::shared_ptr<const std::string> text;
    // Tells Resume which replayed entries also go into the seat's call log; other events are not
    // counted there.
    bool call = false;
  };
  struct Held {
    double until = 0;
    std::vector<Missed> missed;
    // Once set, the seat cannot be resumed even before `until`, because the replay would have a
    // gap. ExpireSeats then removes it.
    bool overflow = false;
  };
  std::map<int, Held> held;
  // In a room with logic, per seat: the calls that went out on its link (how many, and
  // the latest few), so that a return can get again those its dead link lost.
  struct CallLog {
    // Counts the calls sent since the seat was taken, not the size of `recent`. The `after` given
    // on a return is compared with it.
    uint64_t sent = 0;
    std::deque<std::shared_ptr<const std::string>> recent;
  };
  std::map<int, CallLog> calls;
  std::set<std::string> givenUp;  // players whose held seat ran out: a late return is refused

  // The front member stays master even while its seat is held, so a short drop does not move the
  // role. With actors 1, 2 and 5, removing 1 makes 2 the master.
  int master() const { return members.empty() ? 0 : members.front().actor; }
  // The pointer leads into `members`, so it is good only until a seat is added or removed.
  const Member* Find(ConnectionId id) const {
    if (id == 0) return nullptr;  // a held seat has no connection
    for (const auto& m : members)
      if (m.connection == id) return &m;
    return nullptr;
  }
  // Held seats count too, so a player whose link dropped cannot take a second seat in the same
  // room.
  bool Seats(const std::string& playerId) const {
    for (const auto& m : members)
      if (m.playerId == playerId) return true;
    return false;
  }
};

// Enter and Resume set `room` and `actor` together; leaving or dropping clears both. The shared
// pointer keeps a room usable for an operation that copied it, even after the lobby has removed
// it.
struct Lobby::Conn {
  std::shared_ptr<Room> room;
  int actor = 0;
  std::string playerId;  // of the last operation; the call budget is the player's
};

// Calls and requests a player may still send: one bucket per player, whatever the
// number of connections it holds.
struct Lobby::Bucket {
  // Calls from several connections of one player can reach the same bucket at once, as a shared
  // lock does not keep them apart.
  std::mutex mu;       // taken by calls, which hold the lobby's lock shared
  double tokens = -1;  // negative until the first call
  double lastRefill = 0;
  int connections = 0;  // connections of the player the lobby knows; 0 ends the bucket
};

// What room logic gets to act on its room. It must be used with the room's lock held and the
// lobby's not held: sending touches the seats and their backlogs, while Unlist takes the lobby's
// lock itself and would deadlock under it.
class Lobby::Context final : public RoomContext {
 public:
  Context(Lobby& lobby, Room& room) : lobby_(lobby), room_(room) {}
  const std::string& name() const override { return room_.name; }
  std::vector<Member> members() const override { return room_.members; }
  RoomHost& host() override { return *lobby_.host_; }
  // Actor 0 addresses the whole room. A number with no seat sends nothing, and a held seat gets
  // the event into its backlog.
  void Send(int actor, int32_t view, const std::string& method, const wire::RpcArgs& args) override {
    json ev = Event(view, method, args);
    for (const auto& m : room_.members)
      if (actor == 0 || m.actor == actor) lobby_.Deliver(room_, m, ev);
  }
  // Passing 0 leaves nobody out, since seats are numbered from 1.
  void SendOthers(int actor, int32_t view, const std::string& method, const wire::RpcArgs& args) override {
    json ev = Event(view, method, args);
    for (const auto& m : room_.members)
      if (m.actor != actor) lobby_.Deliver(room_, m, ev);
  }
  double now() const override { return lobby_.clock_(); }
  bool stopping() const override { return lobby_.stopping_; }
  void Unlist() override { lobby_.Unlist(room_); }

 private:
  // Actor 0 in the event tells receivers that the room's logic, not a player, made the call; Relay
  // puts the sender's number there.
  static json Event(int32_t view, const std::string& method, const wire::RpcArgs& args) {
    return {{"event", wire::room_event::kCall}, {"actor", 0}, {"view", view}, {"method", method},
            {"args", wire::EncodeArgs(args)}};
  }
  Lobby& lobby_;
  Room& room_;
};

Lobby::Lobby(Push push, Clock clock, RoomHost* host, LobbyLimits limits)
    : push_(std::move(push)), clock_(std::move(clock)), host_(host), limits_(limits) {}

// Defined here, where Room, Conn and Bucket are complete types, so that the members holding them
// can be destroyed.
Lobby::~Lobby() = default;

// Registering a kind again replaces the factory for later rooms; existing rooms keep their logic.
// Prepare runs the factory without the lobby's lock, so it must bear being called from several
// threads at once.
void Lobby::RegisterLogic(std::string kind, RoomLogicFactory factory) {
  std::unique_lock lock(mu_);
  logics_[std::move(kind)] = std::move(factory);
}

// Adds to the names already reserved for the view. They are refused in calls from players
// (CallRefusal), while the logic's own sends do not pass that check.
void Lobby::ReserveCalls(int32_t view, std::vector<std::string> methods) {
  std::unique_lock lock(mu_);
  for (auto& m : methods) reserved_[view].insert(std::move(m));
}

// Needs the lobby's exclusive lock, as it may add a connection and a bucket. When a connection
// changes player, the old player's count goes down and the new one's goes up, so a bucket lasts as
// long as some known connection uses it.
Lobby::Conn& Lobby::ConnFor(ConnectionId id, const std::string& playerId) {
  Conn& conn = conns_[id];
  if (conn.playerId != playerId) {
    Forget(conn.playerId);
    conn.playerId = playerId;
    ++buckets_[playerId].connections;
  }
  return conn;
}

// Drops one connection from the player's count and removes the bucket with the last one, so the
// map does not grow with players who have gone. The empty id of a new Conn has no bucket to
// release.
void Lobby::Forget(const std::string& playerId) {
  if (playerId.empty()) return;
  auto it = buckets_.find(playerId);
  if (it != buckets_.end() && --it->second.connections <= 0) buckets_.erase(it);
}

// A maxPlayers of 0 means no limit. Held seats are still in `members`, so they keep their place:
// with a limit of 4, three linked players and one away make the room full.
bool Lobby::Joinable(const Room& r) const {
  return r.options.visible && r.options.open &&
         (r.options.maxPlayers == 0 || static_cast<int>(r.members.size()) < r.options.maxPlayers);
}

// Must run after each change to the seats, the open flag or the visible flag, under the lobby's
// exclusive lock. The indexes hold plain pointers, so RemoveSeat takes an emptied room out of both
// before dropping it.
void Lobby::Reindex(Room& r) {
  if (Joinable(r)) {
    joinable_[r.options.lobby][r.seq] = &r;
  } else if (auto it = joinable_.find(r.options.lobby); it != joinable_.end()) {
    it->second.erase(r.seq);
    // Empty lobbies are dropped, so the map holds only lobby names that have a room to join.
    if (it->second.empty()) joinable_.erase(it);
  }
  if (r.options.visible) visible_[r.seq] = &r;
  else visible_.erase(r.seq);
}

// The caller must hold the room's lock, since the scene is not covered by the lobby's. Enter and
// Resume call this with both locks held, so the logic's Info() must not come back into the lobby.
json Lobby::RoomJson(const Room& r) const {
  json players = json::array();
  for (const auto& m : r.members) players.push_back({{"actor", m.actor}, {"id", m.playerId}});
  json j = {{"name", r.name},
            {"open", r.options.open},
            {"visible", r.options.visible},
            {"maxPlayers", r.options.maxPlayers},
            {"cleanupCacheOnLeave", r.options.cleanupCacheOnLeave},
            {"playerCount", r.members.size()},
            {"master", r.master()},
            {"players", std::move(players)}};
  if (!r.scene.is_null()) j["scene"] = r.scene;
  if (!r.options.logic.empty()) j["logic"] = r.options.logic;
  j["lobby"] = r.options.lobby;
  if (r.logic)
    if (json info = r.logic->Info(); !info.is_null()) j["logicInfo"] = std::move(info);
  if (r.logic && limits_.seatGraceSeconds > 0) j["seatGraceSeconds"] = limits_.seatGraceSeconds;
  return j;
}

json Lobby::ListJson() const {
  // Visible rooms, oldest first, at most maxListedRooms of them; "count" counts all rooms.
  json list = json::array();
  for (auto it = visible_.begin(); it != visible_.end() && list.size() < limits_.maxListedRooms; ++it) {
    const Room& r = *it->second;
    list.push_back({{"name", r.name},
                    {"playerCount", r.members.size()},
                    {"maxPlayers", r.options.maxPlayers},
                    {"open", r.options.open}});
  }
  return {{"count", rooms_.size()}, {"rooms", std::move(list)}};
}

// Call with the lobby's exclusive lock held. The change is marked first, so if the interval has
// not passed yet, the mark stays for a later flush.
void Lobby::ListChanged() {
  listDirty_ = true;
  FlushList();
}

// Every operation starts with this, so a held-back list goes out with the next one.
void Lobby::FlushList() {
  if (!listDirty_) return;
  // With nobody in the lobby there is no one to tell, and Connect returns a fresh list to whoever
  // arrives next.
  if (inLobby_.empty()) {
    listDirty_ = false;
    return;
  }
  double now = clock_();
  // Merges bursts of changes. With an interval of 1 s and a push at 10.0, changes at 10.3 and 10.6
  // both wait, and the first flush from 11.0 on sends one list with both.
  if (listPushed_ && now - lastListPush_ < limits_.listInterval) return;
  json ev = ListJson();
  ev["event"] = wire::room_event::kList;
  for (ConnectionId id : inLobby_) push_(id, ev);
  listDirty_ = false;
  listPushed_ = true;
  lastListPush_ = now;
  listDueAt_ = now + limits_.listInterval;
}

// For paths that otherwise need no exclusive lock, such as Relay: the test comes first, so the
// lock is taken only when a push looks due. FlushList then decides again under it.
void Lobby::FlushDueList() {
  if (!listDirty_ || clock_() < listDueAt_) return;
  std::unique_lock lock(mu_);
  FlushList();
}

// From here on Disconnected removes seats instead of holding them, and logic can see the change
// through its context.
void Lobby::BeginShutdown() {
  std::lock_guard lock(mu_);
  stopping_ = true;
}

void Lobby::Tick() {
  std::vector<std::shared_ptr<Room>> timed;
  {
    // The list is flushed here too, so that the last change of a burst goes out even when no other
    // operation follows. The rooms are copied as shared pointers, which keeps them alive once this
    // lock is released.
    std::unique_lock lock(mu_);
    FlushList();
    for (auto& [name, room] : rooms_)
      if (room->logic) timed.push_back(room);
  }
  // Room logic runs its timers, each room under its own lock only (a timer may wait
  // for a wallet transfer); a room whose logic sends nothing costs one call. A room
  // busy with a request now (waiting for its commit, say) gets the next tick, so
  // one slow room never holds up the others' timers.
  for (auto& room : timed) {
    std::unique_lock roomLock(room->mu, std::try_to_lock);
    if (!roomLock.owns_lock() || room->gone) continue;
    ExpireSeats(room);
    // The last held seat may just have run out, which ends the room; its logic must get no timer
    // after that.
    if (room->gone) continue;
    Context ctx(*this, *room);
    room->logic->OnTick(ctx);
  }
}

// `except` 0 means everyone. It needs its own test because held seats also have connection 0, and
// comparing alone would leave them out of the event.
void Lobby::PushToRoom(Room& r, const json& event, ConnectionId except) {
  for (const auto& m : r.members)
    if (m.connection != except || except == 0) Deliver(r, m, event);
}

// The caller holds the room's lock. The event is printed only when its text must be kept, for the
// call log or a backlog; the printer replaces invalid UTF-8 instead of throwing.
void Lobby::Deliver(Room& room, const Member& m, const json& event) {
  const bool call = event.value("event", "") == wire::room_event::kCall;
  auto text = [&] {
    return std::make_shared<const std::string>(event.dump(-1, ' ', false, json::error_handler_t::replace));
  };
  if (m.connection != 0) {
    push_(m.connection, event);
    if (call && room.logic && limits_.seatGraceSeconds > 0) NoteCall(room, m.actor, text());
    return;
  }
  if (room.held.count(m.actor)) DeliverText(room, m, text(), call);
}

// The counterpart of Deliver for text already printed, so one buffer serves the whole room. A
// linked seat gets it now, and a held one keeps the pointer. With maxMissedEvents at 200, the
// 201st event is not stored but marks the seat as overflowed.
void Lobby::DeliverText(Room& room, const Member& m, const std::shared_ptr<const std::string>& event, bool call) {
  if (m.connection != 0) {
    SendText(m.connection, event);
    if (call && room.logic && limits_.seatGraceSeconds > 0) NoteCall(room, m.actor, event);
    return;
  }
  auto it = room.held.find(m.actor);
  if (it == room.held.end()) return;
  // A held seat keeps a bounded backlog: one event too many gives the seat up.
  if (it->second.missed.size() >= limits_.maxMissedEvents) it->second.overflow = true;
  else it->second.missed.push_back({event, call});
}

// `sent` keeps growing while `recent` drops its oldest entry. With recentCalls at 64, after 100
// calls the log holds numbers 37 to 100, which is how Resume finds a call by its number.
void Lobby::NoteCall(Room& room, int actor, const std::shared_ptr<const std::string>& event) {
  Room::CallLog& log = room.calls[actor];
  ++log.sent;
  log.recent.push_back(event);
  if (log.recent.size() > limits_.recentCalls) log.recent.pop_front();
}

// Turns a linked seat into a held one; both locks are held. The member stays in `members`, so the
// player count, the room's place in the indexes and the master do not change and no list update is
// needed. The connection is set to 0 and the Held entry made together, as delivery relies on
// finding both. The notice goes through Deliver, so other held seats keep it too.
void Lobby::HoldSeat(Room& room, ConnectionId id) {
  for (auto& m : room.members) {
    if (m.connection != id) continue;
    m.connection = 0;
    Room::Held& h = room.held[m.actor];
    // The exact time decides the expiry, while the notice carries whole seconds rounded up: 2.5 is
    // announced as 3.
    h.until = clock_() + limits_.seatGraceSeconds;
    json away = {{"event", wire::room_event::kPlayerAway},
                 {"room", room.name},
                 {"actor", m.actor},
                 {"id", m.playerId},
                 {"seconds", static_cast<int>(std::ceil(limits_.seatGraceSeconds))}};
    const int actor = m.actor;
    for (const auto& other : room.members)
      if (other.actor != actor) Deliver(room, other, away);
    return;
  }
}

// Gives a held seat back to its player on a new link, under both locks. JoinByName has already
// found the seat and checked its time and overflow, so the search here must succeed. The actor
// number stays the same, and no logic callback runs, as the player never left the room.
OpResult Lobby::Resume(Conn& conn, const Caller& c, const std::shared_ptr<Room>& shared, std::optional<uint64_t> after) {
  Room& room = *shared;
  auto seat = std::find_if(room.members.begin(), room.members.end(),
                           [&](const Member& m) { return m.connection == 0 && m.playerId == c.playerId; });
  // The backlog is moved out and the entry erased before the seat gets its connection, so from
  // then on events go straight to the link. The room's lock keeps new events from getting in
  // before the replay is done.
  Room::Held held = std::move(room.held[seat->actor]);
  room.held.erase(seat->actor);
  seat->connection = c.connection;
  const Member back = *seat;
  conn.room = shared;
  conn.actor = back.actor;
  inLobby_.erase(c.connection);
  // The returning member learns the room as it is, then what it missed, in order.
  json joined = RoomJson(room);
  joined["event"] = wire::room_event::kJoined;
  joined["actor"] = back.actor;
  joined["created"] = false;
  joined["resumed"] = true;
  push_(c.connection, joined);
  // First the calls that went out on the dead link after the last one the device got
  // (the server sent them before it noticed), then what was kept since.
  Room::CallLog& log = room.calls[back.actor];
  if (after && *after < log.sent) {
    // With sent at 120 and `after` at 115, five calls are lost, and a log of 64 resends its
    // entries 59 to 63. If more were lost than the log holds, the whole log goes out. SendText
    // does not log them again, so they keep their numbers.
    const size_t lost = static_cast<size_t>(std::min<uint64_t>(log.sent - *after, log.recent.size()));
    for (size_t i = log.recent.size() - lost; i < log.recent.size(); ++i) SendText(c.connection, log.recent[i]);
  }
  for (const auto& e : held.missed) {
    SendText(c.connection, e.text);
    // These calls were not counted while the seat was held. They are now, when they really go out,
    // so the count still matches what the device should have received.
    if (e.call) NoteCall(room, back.actor, e.text);
  }
  json event = {{"event", wire::room_event::kPlayerBack}, {"room", room.name}, {"actor", back.actor}, {"id", back.playerId}};
  for (const auto& m : room.members)
    if (m.actor != back.actor) Deliver(room, m, event);
  OpResult r;
  r.result = {{"room", room.name}, {"actor", back.actor}, {"resumed", true}};
  return r;
}

// Called from Tick with the room's lock held. The due seats are gathered first, because RemoveSeat
// erases from `held` and would break a loop over it.
void Lobby::ExpireSeats(const std::shared_ptr<Room>& room) {
  const double now = clock_();
  std::vector<int> due;
  for (const auto& [actor, h] : room->held)
    if (h.overflow || now >= h.until) due.push_back(actor);
  for (int actor : due) {
    std::function<void()> hook;
    {
      std::unique_lock lock(mu_);
      if (room->gone) return;
      for (const auto& m : room->members)
        if (m.actor == actor) room->givenUp.insert(m.playerId);
      RemoveSeat(room, actor, false, hook);
    }
    // The lobby's lock is already released, as OnPlayerLeft may call Unlist, which takes it.
    if (hook) hook();
  }
}

// Registers the connection for list pushes, unless it already has a seat; then the result names
// its room. Calling it again does no harm, as the connection is already known.
OpResult Lobby::Connect(const Caller& c) {
  if (c.playerId.empty()) return OpResult::Fail(RoomError::NotSignedIn);
  std::unique_lock lock(mu_);
  FlushList();
  Conn& conn = ConnFor(c.connection, c.playerId);
  if (!conn.room) inLobby_.insert(c.connection);
  OpResult r;
  r.result = ListJson();
  if (conn.room) r.result["room"] = conn.room->name;
  return r;
}

// Takes only the shared lock, so it neither registers the connection nor flushes a waiting list,
// both of which write.
OpResult Lobby::List(const Caller& c) const {
  if (c.playerId.empty()) return OpResult::Fail(RoomError::NotSignedIn);
  std::shared_lock lock(mu_);
  OpResult r;
  r.result = ListJson();
  return r;
}

// Adds the seat under both locks; the caller has checked that the player may enter. The callback
// for the logic comes back in `hook`, to be run after the lobby's lock is released but with the
// room's still held. It refers to the room without owning it, so the caller must keep its pointer
// until then.
OpResult Lobby::Enter(Conn& conn, ConnectionId id, const std::string& playerId, const std::shared_ptr<Room>& shared,
                      bool created, std::function<void()>& hook) {
  Room& room = *shared;
  Member m{id, playerId, room.nextActor++};
  room.members.push_back(m);
  conn.room = shared;
  conn.actor = m.actor;
  inLobby_.erase(id);
  // Follows the push_back so that the new seat counts: with maxPlayers 2, the second player makes
  // 2 < 2 false and the room leaves the joinable index.
  Reindex(room);
  ++counters_.joins;
  ++counters_.players;

  // The joiner learns the room first, then the others learn of the joiner.
  json joined = RoomJson(room);
  joined["event"] = wire::room_event::kJoined;
  joined["actor"] = m.actor;
  joined["created"] = created;
  push_(id, joined);
  if (!created) {
    json entered = {{"event", wire::room_event::kPlayerEntered},
                    {"room", room.name},
                    {"actor", m.actor},
                    {"id", playerId},
                    {"playerCount", room.members.size()}};
    PushToRoom(room, entered, id);
  }
  if (room.logic)
    hook = [this, &room, m] {
      Context ctx(*this, room);
      room.logic->OnPlayerEntered(ctx, m);
    };
  // Comes after the joiner has left inLobby_, so the new list goes to those still in the lobby and
  // not to the joiner.
  ListChanged();
  OpResult r;
  r.result = {{"room", room.name}, {"actor", m.actor}};
  return r;
}

// Settles the options and makes the logic before any room exists, with no lock held while the
// logic runs. Without a logic kind it succeeds and leaves `logic` null.
OpResult Lobby::Prepare(const std::string& playerId, RoomOptions& settled, std::unique_ptr<RoomLogic>& logic) {
  // A lobby name given by the caller is dropped; a room without logic stays in the unnamed lobby.
  settled.lobby.clear();
  if (settled.logic.empty()) return {};
  RoomLogicFactory factory;
  {
    std::shared_lock lock(mu_);
    auto it = logics_.find(settled.logic);
    // Refusing when there is no host also means that a room has logic only if it had one, which
    // the later Admit calls rely on when they dereference host_.
    if (it == logics_.end() || !host_) return OpResult::Fail(RoomError::UnknownLogic);
    factory = it->second;
  }
  logic = factory();
  // The logic's kind is the default lobby, set before Configure gets the options. The length is
  // checked after it, on the name that results.
  settled.lobby = settled.logic;
  RoomLogic::Outcome configured = logic->Configure(settled);
  if (configured.refused()) return configured;
  if (settled.lobby.size() > limits_.maxLobbyBytes) return OpResult::Fail(RoomError::BadArguments);
  // The seat is checked before anything is held: a balance is read from the database.
  RoomLogic::Outcome admitted = logic->Admit(*host_, playerId);
  if (admitted.refused()) return admitted;
  return {};
}

// Puts a prepared room into the lobby and seats its creator, with both locks held by the caller.
// Everything Enter reads, such as seq, options and logic, must be set before it runs.
OpResult Lobby::Open(Conn& conn, const Caller& c, std::string name, const std::shared_ptr<Room>& room,
                     RoomOptions settled, std::unique_ptr<RoomLogic> logic, std::function<void()>& hook) {
  if (name.empty()) {
    // A room asked for without a name gets one no existing room has.
    do name = "room-" + std::to_string(++unnamed_);
    while (rooms_.count(name));
  }
  // Cannot be hit by a generated name, as the loop above ran until it found a free one.
  if (rooms_.count(name)) {
    ++counters_.joinFailures;
    return OpResult::Fail(RoomError::NameTaken);
  }
  room->name = name;
  room->options = std::move(settled);
  room->seq = nextSeq_++;
  room->logic = std::move(logic);
  rooms_.emplace(name, room);
  ++counters_.roomsCreated;
  ++counters_.rooms;
  return Enter(conn, c.connection, c.playerId, room, true, hook);
}

OpResult Lobby::Create(const Caller& c, std::string name, const RoomOptions& options) {
  if (c.playerId.empty()) return OpResult::Fail(RoomError::NotSignedIn);
  // A maxPlayers of 0 stands for no limit and 255 is the highest accepted.
  if (name.size() > limits_.maxNameBytes || options.maxPlayers < 0 || options.maxPlayers > 255)
    return OpResult::Fail(RoomError::BadArguments);
  RoomOptions settled = options;
  std::unique_ptr<RoomLogic> logic;
  if (OpResult prepared = Prepare(c.playerId, settled, logic); !prepared.ok()) return prepared;
  // The new room is locked before the lobby, as every membership change does.
  auto room = std::make_shared<Room>();
  // Nobody else knows this room yet, so locking it cannot wait. The lock is declared after the
  // pointer, so it is released before the room can be destroyed.
  std::lock_guard roomLock(room->mu);
  std::unique_lock lock(mu_);
  FlushList();
  Conn& conn = ConnFor(c.connection, c.playerId);
  if (conn.room) return OpResult::Fail(RoomError::AlreadyInRoom);
  std::function<void()> hook;
  OpResult result = Open(conn, c, std::move(name), room, std::move(settled), std::move(logic), hook);
  // The callback runs without the lobby's lock but still under the room's, so nobody can act in
  // the new room before its logic has seen the creator enter.
  lock.unlock();
  if (hook) hook();
  return result;
}

// The caller holds the lobby's lock, shared or exclusive. The result can be out of date once that
// is released, so callers check again after locking the room.
std::shared_ptr<Lobby::Room> Lobby::RoomOf(ConnectionId id) const {
  auto it = conns_.find(id);
  return it == conns_.end() ? nullptr : it->second.room;
}

OpResult Lobby::Join(const Caller& c, const std::string& name, std::optional<uint64_t> after) {
  return JoinByName(c, name, false, after);
}

OpResult Lobby::ResumeSeat(const Caller& c, const std::string& name, std::optional<uint64_t> after) {
  return JoinByName(c, name, true, after);
}

// Serves Join and ResumeSeat. The player's own held seat is tried first, then the normal entry
// checks; with `resumeOnly` it ends before the entry part, so it never makes a new seat. The room
// is looked up under a brief shared lock, because its own lock must be taken before the lobby's,
// and `gone` is tested since the room may end in between.
OpResult Lobby::JoinByName(const Caller& c, const std::string& name, bool resumeOnly, std::optional<uint64_t> after) {
  if (c.playerId.empty()) return OpResult::Fail(RoomError::NotSignedIn);
  std::shared_ptr<Room> room;
  {
    std::shared_lock lock(mu_);
    if (auto it = rooms_.find(name); it != rooms_.end()) room = it->second;
  }
  std::unique_lock<std::mutex> roomLock;
  if (room) roomLock = std::unique_lock(room->mu);
  if (resumeOnly && (!room || room->gone)) {
    std::unique_lock lock(mu_);
    ++counters_.joinFailures;
    return OpResult::Fail(RoomError::SeatGone);
  }
  if (room && !room->gone) {
    // The player's own held seat: taken back within its time, else given up and refused.
    auto seat = std::find_if(room->members.begin(), room->members.end(),
                             [&](const Member& m) { return m.connection == 0 && m.playerId == c.playerId; });
    const bool held = seat != room->members.end();
    // Also catches players whose seat was given up earlier: joining by name is refused for them as
    // long as this room lasts.
    if (held || resumeOnly || room->givenUp.count(c.playerId)) {
      std::function<void()> hook;
      OpResult result;
      {
        std::unique_lock lock(mu_);
        FlushList();
        Conn& conn = ConnFor(c.connection, c.playerId);
        if (conn.room) return OpResult::Fail(RoomError::AlreadyInRoom);
        const Room::Held* h = held ? &room->held[seat->actor] : nullptr;
        // The time is checked here as well as in ExpireSeats, since a return may come after the
        // deadline but before the tick that would remove the seat.
        if (h && !h->overflow && clock_() < h->until) {
          result = Resume(conn, c, room, after);
        } else {
          if (held) {
            room->givenUp.insert(c.playerId);
            RemoveSeat(room, seat->actor, false, hook);
          }
          ++counters_.joinFailures;
          // A seat still up on another link of the player's is not gone: the caller
          // may try again once the server has noticed that link is dead.
          result = OpResult::Fail(!held && room->Seats(c.playerId) ? RoomError::AlreadyInRoom : RoomError::SeatGone);
        }
      }
      if (hook) hook();
      return result;
    }
  }
  // Admit may read the database, so it runs under the room's lock only and other rooms are not
  // held up.
  if (room && !room->gone && room->logic)
    if (RoomLogic::Outcome admitted = room->logic->Admit(*host_, c.playerId); admitted.refused()) {
      std::unique_lock lock(mu_);
      ++counters_.joinFailures;
      return admitted;
    }
  std::function<void()> hook;
  OpResult result;
  {
    std::unique_lock lock(mu_);
    FlushList();
    Conn& conn = ConnFor(c.connection, c.playerId);
    if (conn.room) return OpResult::Fail(RoomError::AlreadyInRoom);
    // The zero value stands for no refusal. The test for a missing room must come first, as the
    // later ones read through the pointer.
    RoomError e{};
    if (!room || room->gone) e = RoomError::NotFound;
    else if (room->Seats(c.playerId)) e = RoomError::AlreadyInRoom;  // one seat per player
    else if (!room->options.open) e = RoomError::Closed;
    else if (room->options.maxPlayers != 0 && static_cast<int>(room->members.size()) >= room->options.maxPlayers)
      e = RoomError::Full;
    if (e != RoomError{}) {
      ++counters_.joinFailures;
      return OpResult::Fail(e);
    }
    result = Enter(conn, c.connection, c.playerId, room, false, hook);
  }
  if (hook) hook();
  return result;
}

Lobby::Room* Lobby::FirstJoinable(const std::string& lobby, const std::string& playerId) const {
  if (auto rooms = joinable_.find(lobby); rooms != joinable_.end())
    for (const auto& [seq, r] : rooms->second)
      if (!r->Seats(playerId)) return r;
  return nullptr;
}

// Without `wait` it only joins existing rooms; with it, it opens one when none fits. Each pass
// picks a candidate, locks it and checks again, and a `continue` releases the locks and picks
// afresh.
OpResult Lobby::JoinRandom(const Caller& c, const std::string& asked, const RoomOptions* wait) {
  if (c.playerId.empty()) return OpResult::Fail(RoomError::NotSignedIn);
  if (asked.size() > limits_.maxLobbyBytes) return OpResult::Fail(RoomError::BadArguments);
  // A join that may open a room settles its options first: they name the lobby.
  RoomOptions settled;
  std::unique_ptr<RoomLogic> made;
  std::string lobby = asked;
  if (wait) {
    if (wait->maxPlayers < 0 || wait->maxPlayers > 255) return OpResult::Fail(RoomError::BadArguments);
    settled = *wait;
    if (OpResult prepared = Prepare(c.playerId, settled, made); !prepared.ok()) return prepared;
    // The lobby follows from the settled options, so a name asked for must agree with it; an empty
    // one accepts whatever results.
    if (!asked.empty() && asked != settled.lobby) return OpResult::Fail(RoomError::BadArguments);
    lobby = settled.lobby;
  }
  // The longest-waiting joinable room of the lobby where the player has no seat
  // yet: picked under the lobby's lock, then checked again under the room's and
  // the lobby's (another join may have taken the last seat meanwhile; then the next).
  for (;;) {
    std::shared_ptr<Room> room;
    {
      std::shared_lock lock(mu_);
      if (auto it = conns_.find(c.connection); it != conns_.end() && it->second.room)
        return OpResult::Fail(RoomError::AlreadyInRoom);
      // The index holds plain pointers. Looking the room up again while the lock is held gives a
      // shared one that keeps it alive afterwards.
      if (Room* r = FirstJoinable(lobby, c.playerId)) room = rooms_.at(r->name);
    }
    std::function<void()> hook;
    OpResult result;
    if (!room && wait) {
      // None open: a new room of the lobby, unless one appeared meanwhile (then that one).
      auto fresh = std::make_shared<Room>();
      std::lock_guard roomLock(fresh->mu);
      {
        std::unique_lock lock(mu_);
        FlushList();
        Conn& conn = ConnFor(c.connection, c.playerId);
        if (conn.room) return OpResult::Fail(RoomError::AlreadyInRoom);
        // This test precedes the moves into Open, so `settled` and `made` are still whole on the
        // next pass.
        if (FirstJoinable(lobby, c.playerId)) continue;
        result = Open(conn, c, "", fresh, std::move(settled), std::move(made), hook);
      }
      if (hook) hook();
      return result;
    }
    std::unique_lock<std::mutex> roomLock;
    if (room) {
      roomLock = std::unique_lock(room->mu);
      // A refusal by the logic ends the search with its answer; no further room is tried.
      if (!room->gone && room->logic)
        if (RoomLogic::Outcome admitted = room->logic->Admit(*host_, c.playerId); admitted.refused()) {
          std::unique_lock lock(mu_);
          ++counters_.joinFailures;
          return admitted;
        }
    }
    {
      std::unique_lock lock(mu_);
      FlushList();
      Conn& conn = ConnFor(c.connection, c.playerId);
      if (conn.room) return OpResult::Fail(RoomError::AlreadyInRoom);
      if (!room) {
        ++counters_.joinFailures;
        return OpResult::Fail(RoomError::NoRandomRoom);
      }
      // These are the conditions of the pick, tested again now that both locks are held.
      if (room->gone || room->options.lobby != lobby || !Joinable(*room) || room->Seats(c.playerId)) continue;
      result = Enter(conn, c.connection, c.playerId, room, false, hook);
    }
    if (hook) hook();
    return result;
  }
}

// Expects a connection that has a seat in `conn.room`. Its Conn is cleared first, while the local
// pointer keeps the room alive to the end.
void Lobby::RemoveMember(ConnectionId id, Conn& conn, bool inactive, std::function<void()>& hook) {
  std::shared_ptr<Room> shared = conn.room;
  conn.room = nullptr;
  conn.actor = 0;
  RemoveSeat(shared, shared->Find(id)->actor, inactive, hook);
}

// Removes a linked or held seat under both locks; the actor must be seated. When others remain
// they hear of it, and `hook` gets the logic's callback. When the room becomes empty, `hook` stays
// unset, so the logic is not told of the last player's leaving.
void Lobby::RemoveSeat(const std::shared_ptr<Room>& shared, int actor, bool inactive, std::function<void()>& hook) {
  Room& room = *shared;
  auto it = std::find_if(room.members.begin(), room.members.end(), [&](const Member& m) { return m.actor == actor; });
  // A copy, because the erase invalidates the iterator while the event and the callback still need
  // the member.
  Member gone = *it;
  room.members.erase(it);
  room.held.erase(actor);
  room.calls.erase(actor);
  --counters_.players;
  if (room.members.empty()) {
    if (auto j = joinable_.find(room.options.lobby); j != joinable_.end()) {
      j->second.erase(room.seq);
      if (j->second.empty()) joinable_.erase(j);
    }
    visible_.erase(room.seq);
    --counters_.rooms;
    // Operations that already hold a pointer to this room test the flag once they get its lock.
    room.gone = true;
    rooms_.erase(room.name);  // the room and its logic end with the last hold
  } else {
    json left = {{"event", wire::room_event::kPlayerLeft},
                 {"room", room.name},
                 {"actor", gone.actor},
                 {"id", gone.playerId},
                 {"inactive", inactive},
                 {"master", room.master()},
                 {"playerCount", room.members.size()}};
    // Sent after the erase, so the master and the player count in it are the new ones.
    PushToRoom(room, left, 0);
    Reindex(room);
    if (room.logic)
      hook = [this, shared, gone] {
        Context ctx(*this, *shared);
        shared->logic->OnPlayerLeft(ctx, gone);
      };
  }
  ListChanged();
}

OpResult Lobby::Leave(const Caller& c, bool becomeInactive) {
  std::shared_ptr<Room> room;
  {
    std::shared_lock lock(mu_);
    room = RoomOf(c.connection);
  }
  if (!room) return OpResult::Fail(RoomError::NotInRoom);
  std::lock_guard roomLock(room->mu);
  std::function<void()> hook;
  std::string name;
  {
    std::unique_lock lock(mu_);
    FlushList();
    auto it = conns_.find(c.connection);
    // Between the two locks the connection may have left or moved to another room; then this room
    // must not be touched.
    if (it == conns_.end() || it->second.room != room) return OpResult::Fail(RoomError::NotInRoom);
    name = room->name;
    RemoveMember(c.connection, it->second, becomeInactive, hook);
    // Added after the removal, whose own list push thus skips the leaver. The leaver then gets
    // kLeft first and its list second.
    if (!c.playerId.empty()) inLobby_.insert(c.connection);
    push_(c.connection, json{{"event", wire::room_event::kLeft}, {"room", name}});
    if (!c.playerId.empty()) {
      // Back in the lobby: the leaver gets the rooms as they are now.
      json list = ListJson();
      list["event"] = wire::room_event::kList;
      push_(c.connection, list);
    }
  }
  if (hook) hook();
  OpResult r;
  r.result = {{"room", name}};
  return r;
}

// Frees a connection whose link has ended, repeating until the room it locked is still the
// connection's room. It may have no room at all; then both pointers are null, they match, and just
// the records go.
void Lobby::Disconnected(ConnectionId connection, bool holdSeat) {
  for (;;) {
    std::shared_ptr<Room> room;
    {
      std::shared_lock lock(mu_);
      room = RoomOf(connection);
    }
    std::unique_lock<std::mutex> roomLock;
    if (room) roomLock = std::unique_lock(room->mu);
    std::function<void()> hook;
    {
      std::unique_lock lock(mu_);
      FlushList();
      inLobby_.erase(connection);
      auto it = conns_.find(connection);
      if (it == conns_.end()) return;
      if (it->second.room != room) continue;  // it moved meanwhile: again with its room now
      // A seat is held only if the caller asks, the server is not stopping, a grace time is set
      // and the logic wants it. Otherwise the player leaves as with Leave.
      if (room && holdSeat && !stopping_ && limits_.seatGraceSeconds > 0 && room->logic && room->logic->HoldsSeats()) {
        HoldSeat(*room, connection);
        it->second.room = nullptr;
        it->second.actor = 0;
      } else if (room) {
        RemoveMember(connection, it->second, false, hook);
      }
      // Must precede the erase, which destroys the player id it reads.
      Forget(it->second.playerId);
      conns_.erase(it);
    }
    if (hook) hook();
    return;
  }
}

OpResult Lobby::SetOpen(const Caller& c, bool open) { return SetFlag(c, &RoomOptions::open, open); }

OpResult Lobby::SetVisible(const Caller& c, bool visible) { return SetFlag(c, &RoomOptions::visible, visible); }

// One body for both flags, chosen by the member pointer. Setting a flag to the value it has sends
// nothing and still succeeds.
OpResult Lobby::SetFlag(const Caller& c, bool RoomOptions::*flag, bool value) {
  std::shared_ptr<Room> shared;
  {
    std::shared_lock lock(mu_);
    shared = RoomOf(c.connection);
  }
  if (!shared) return OpResult::Fail(RoomError::NotInRoom);
  std::lock_guard roomLock(shared->mu);
  std::unique_lock lock(mu_);
  FlushList();
  auto it = conns_.find(c.connection);
  if (it == conns_.end() || it->second.room != shared) return OpResult::Fail(RoomError::NotInRoom);
  Room& room = *shared;
  if (room.options.*flag != value) {
    room.options.*flag = value;
    Reindex(room);
    PushToRoom(room, json{{"event", wire::room_event::kFlags}, {"room", room.name},
                          {"open", room.options.open}, {"visible", room.options.visible}}, 0);
    ListChanged();
  }
  return {};
}

// Reached from room logic through its context, with the room's lock held, so only the lobby's is
// taken here. A second call finds the room hidden and sends nothing.
void Lobby::Unlist(Room& room) {
  std::unique_lock lock(mu_);
  FlushList();
  if (!room.options.visible || room.gone) return;
  room.options.visible = false;
  Reindex(room);
  PushToRoom(room, json{{"event", wire::room_event::kFlags}, {"room", room.name},
                        {"open", room.options.open}, {"visible", room.options.visible}}, 0);
  ListChanged();
}

// A token bucket, refilled by the time passed since the last call. With callsPerSecond 10 and
// callBurst 20, a bucket at 3.5 that rests 0.2 s rises to 5.5, and the call leaves 4.5. The first
// call starts from a full burst, and the cap stops a long rest from saving up more.
bool Lobby::TakeToken(Conn& conn) {
  // Every known player has its bucket (ConnFor made it), so the lobby's shared lock is enough.
  auto found = buckets_.find(conn.playerId);
  if (found == buckets_.end()) return false;
  Bucket& b = found->second;
  std::lock_guard lock(b.mu);
  double now = clock_();
  if (b.tokens < 0) {
    b.tokens = limits_.callBurst;
  } else {
    b.tokens = std::min(limits_.callBurst, b.tokens + (now - b.lastRefill) * limits_.callsPerSecond);
  }
  b.lastRefill = now;
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

namespace {
// An unsigned value too big for int64_t turns negative in the conversion and fails the first
// bound: 18446744073709551615 reads as -1.
bool ValidView(const json& v) {
  return v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= std::numeric_limits<int32_t>::max();
}
}  // namespace

// Other refusals, such as NoLogic, are not counted.
void Lobby::Count(RoomError refusal) const {
  switch (refusal) {
    case RoomError::NotInRoom: ++calls_.notMember; break;
    case RoomError::TooLarge: ++calls_.tooLarge; break;
    case RoomError::RateLimited: ++calls_.rateLimited; break;
    case RoomError::BadArguments: ++calls_.badArguments; break;
    case RoomError::Reserved: ++calls_.reserved; break;
    default: break;
  }
}

// The first step of Call and Request: finds the room and decides whether the message may go on.
// The order matters: the token is taken last, so a message refused by `check` costs none. `check`
// runs without the room's lock, so it may read only what stays fixed, such as the logic pointer.
// `refused` is set only when null is returned.
template <typename Check>
std::shared_ptr<Lobby::Room> Lobby::Admit(const Caller& c, Check check, RoomError& refused) {
  std::shared_lock lock(mu_);
  auto it = conns_.find(c.connection);
  std::optional<RoomError> refusal;
  if (it == conns_.end() || !it->second.room) refusal = RoomError::NotInRoom;
  else if (auto e = check(*it->second.room)) refusal = e;
  else if (!TakeToken(it->second)) refusal = RoomError::RateLimited;
  if (refusal) {
    Count(*refusal);
    refused = *refusal;
    return nullptr;
  }
  return it->second.room;
}

const Member* Lobby::Seat(const Room& room, ConnectionId id) const {
  // The sender may have left (or the room ended) since: its seat is what counts now.
  const Member* seat = room.gone ? nullptr : room.Find(id);
  if (!seat) Count(RoomError::NotInRoom);
  return seat;
}

std::optional<RoomError> Lobby::CallRefusal(const CallText& call) const {
  if (!call.typed) return RoomError::BadArguments;
  // Tested before `decodes`, because Call leaves that false for oversized text too, and the sender
  // should hear TooLarge.
  if (call.methodBytes > limits_.maxMethodBytes || call.methodBytes + call.argsBytes > limits_.maxCallBytes)
    return RoomError::TooLarge;
  if (call.argCount > limits_.maxArgs || !call.decodes) return RoomError::BadArguments;
  if (auto names = reserved_.find(call.view); names != reserved_.end()) {
    // The name as the receivers will read it: escapes in the sender's text undone.
    std::string_view printed = call.methodJson;
    std::string method = printed.find('\\') == std::string_view::npos
                             ? std::string(printed.substr(1, printed.size() - 2))
                             : json::parse(printed).get<std::string>();
    if (names->second.count(method)) return RoomError::Reserved;
  }
  return std::nullopt;
}

// Brings a call that was parsed as JSON into the same CallText form that ReadCallFrame produces,
// so both go through Relay. The views in it point into the two local strings, which live until
// Relay returns.
OpResult Lobby::Call(const Caller& c, const json& view, const json& method, const json& args) {
  CallText call;
  std::string methodJson, argsJson;
  call.typed = ValidView(view) && method.is_string() && !method.get_ref<const std::string&>().empty() &&
               (args.is_null() || args.is_array());
  if (call.typed) {
    call.view = static_cast<int32_t>(view.get<int64_t>());
    call.methodBytes = method.get_ref<const std::string&>().size();
    methodJson = method.dump(-1, ' ', false, json::error_handler_t::replace);
    argsJson = args.dump();
    call.argsBytes = argsJson.size();
    // Missing arguments go out as an empty array. The size was taken before this, from the printed
    // "null", so it counts as 4 bytes.
    if (args.is_null()) argsJson = "[]";
    call.argCount = args.size();
    // The limits come first, so arguments beyond them are not decoded at all; CallRefusal then
    // gives the reason.
    call.decodes = call.methodBytes <= limits_.maxMethodBytes && call.argsBytes <= limits_.maxCallBytes &&
                   call.argCount <= limits_.maxArgs && wire::DecodeArgs(args).has_value();
    call.methodJson = methodJson;
    call.argsJson = argsJson;
  }
  return Relay(c, call);
}

OpResult Lobby::Relay(const Caller& c, const CallText& call) {
  // The lobby's lock, shared, finds the room and takes the call budget; the relay
  // itself holds only the room's lock.
  FlushDueList();
  RoomError refused{};
  std::shared_ptr<Room> room = Admit(c, [&](const Room&) { return CallRefusal(call); }, refused);
  if (!room) return OpResult::Fail(refused);
  std::lock_guard roomLock(room->mu);
  const Member* from = Seat(*room, c.connection);
  if (!from) return OpResult::Fail(RoomError::NotInRoom);
  // The event as the JSON printer lays it out (members by name), from the checked text.
  std::string actor = std::to_string(from->actor), viewText = std::to_string(call.view);
  auto text = std::make_shared<std::string>();
  // The fixed pieces below come to 47 bytes, so the 64 leaves 17 for the event name before the
  // string has to grow.
  text->reserve(64 + actor.size() + call.argsJson.size() + call.methodJson.size() + viewText.size());
  text->append("{\"actor\":").append(actor);
  text->append(",\"args\":").append(call.argsJson);
  text->append(",\"event\":\"").append(wire::room_event::kCall);
  text->append("\",\"method\":").append(call.methodJson);
  text->append(",\"view\":").append(viewText).push_back('}');
  std::shared_ptr<const std::string> event = std::move(text);
  ++calls_.relayed;
  // The sender is seated, so the size is at least 1. Held seats are included, as they have
  // connection 0 and get the call into their backlog.
  calls_.deliveries += room->members.size() - 1;
  for (const auto& m : room->members)
    if (m.connection != c.connection) DeliverText(*room, m, event, true);
  return {};
}

// With no text callback set, the text is parsed back into JSON for the general one, so callers
// need not care which is there.
void Lobby::SendText(ConnectionId to, const std::shared_ptr<const std::string>& event) {
  if (pushText_) pushText_(to, event);
  else push_(to, json::parse(*event));
}

OpResult Lobby::LoadScene(const Caller& c, const json& scene) {
  FlushDueList();
  std::shared_ptr<Room> shared;
  {
    std::shared_lock lock(mu_);
    shared = RoomOf(c.connection);
  }
  if (!shared) return OpResult::Fail(RoomError::NotInRoom);
  std::lock_guard roomLock(shared->mu);
  const Member* self = shared->gone ? nullptr : shared->Find(c.connection);
  if (!self) return OpResult::Fail(RoomError::NotInRoom);
  // A scene is a number from 0 to 65535 or a non-empty string no longer than a room name may be.
  if (!((scene.is_number_integer() && scene.get<int64_t>() >= 0 && scene.get<int64_t>() < 1 << 16) ||
        (scene.is_string() && !scene.get_ref<const std::string&>().empty() &&
         scene.get_ref<const std::string&>().size() <= limits_.maxNameBytes)))
    return OpResult::Fail(RoomError::BadArguments);
  Room& room = *shared;
  if (room.master() != self->actor) return OpResult::Fail(RoomError::NotMaster);
  // Kept so that RoomJson can show it to those who join or return later; members already here get
  // the event below.
  room.scene = scene;
  PushToRoom(room, json{{"event", wire::room_event::kScene}, {"room", room.name}, {"scene", scene}},
             c.connection);
  return {};
}

// Hands a player's request to the room's logic. The arguments are decoded before any lock is
// taken, but a failure is reported inside Admit, so that a missing seat or missing logic is named
// first.
OpResult Lobby::Request(const Caller& c, const json& method, const json& args) {
  FlushDueList();
  std::optional<wire::RpcArgs> decoded;
  if (method.is_string() && !method.get_ref<const std::string&>().empty() &&
      method.get_ref<const std::string&>().size() <= limits_.maxMethodBytes &&
      (args.is_null() || (args.is_array() && args.size() <= limits_.maxArgs)))
    decoded = wire::DecodeArgs(args);
  RoomError refused{};
  std::shared_ptr<Room> room = Admit(
      c,
      [&](const Room& r) -> std::optional<RoomError> {
        if (!r.logic) return RoomError::NoLogic;
        if (!decoded) return RoomError::BadArguments;
        return std::nullopt;
      },
      refused);
  if (!room) return OpResult::Fail(refused);
  // The logic (and any wallet transfer it waits for) runs under the room's lock only.
  std::lock_guard roomLock(room->mu);
  const Member* from = Seat(*room, c.connection);
  if (!from) return OpResult::Fail(RoomError::NotInRoom);
  Member sender = *from;
  Context ctx(*this, *room);
  // `decoded` is set only if the method was a valid string, so both conversions hold here. The
  // logic answers players through the context, while a refusal goes back to the sender as the
  // result.
  RoomLogic::Outcome out = room->logic->OnRequest(ctx, sender, method.get<std::string>(), *decoded);
  if (out.refused()) return out;
  return {};
}

size_t Lobby::RoomCount() const {
  std::shared_lock lock(mu_);
  return rooms_.size();
}

std::vector<RoomSummary> Lobby::Rooms() const {
  std::shared_lock lock(mu_);
  std::vector<std::pair<uint64_t, RoomSummary>> all;
  for (const auto& [name, r] : rooms_)
    all.push_back({r->seq, RoomSummary{r->name, static_cast<int>(r->members.size()), r->options.maxPlayers,
                                       r->options.open, r->options.visible}});
  // rooms_ is looked up by name, so the creation order has to be restored from seq.
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<RoomSummary> out;
  for (auto& [seq, s] : all) out.push_back(std::move(s));
  return out;
}

// Joins two sets of figures: the seat counters change under the lobby's exclusive lock, the call
// counters do not. Calls going on meanwhile can thus show in one figure and not yet in another.
LobbyCounters Lobby::Counters() const {
  std::shared_lock lock(mu_);
  LobbyCounters k = counters_;
  k.callsRelayed = calls_.relayed;
  k.callDeliveries = calls_.deliveries;
  k.refusedNotMember = calls_.notMember;
  k.refusedTooLarge = calls_.tooLarge;
  k.refusedRateLimited = calls_.rateLimited;
  k.refusedBadArguments = calls_.badArguments;
  k.refusedReserved = calls_.reserved;
  return k;
}

// Prints the Prometheus text format: gauges can fall, while counters only rise.
std::string Lobby::MetricsText() const {
  LobbyCounters k = Counters();
  std::ostringstream o;
  o << "# TYPE khela_rooms gauge\nkhela_rooms " << k.rooms << "\n";
  o << "# TYPE khela_room_players gauge\nkhela_room_players " << k.players << "\n";
  o << "# TYPE khela_rooms_created_total counter\nkhela_rooms_created_total " << k.roomsCreated << "\n";
  o << "# TYPE khela_room_joins_total counter\nkhela_room_joins_total " << k.joins << "\n";
  o << "# TYPE khela_room_join_failures_total counter\nkhela_room_join_failures_total " << k.joinFailures << "\n";
  o << "# TYPE khela_room_calls_relayed_total counter\nkhela_room_calls_relayed_total " << k.callsRelayed << "\n";
  o << "# TYPE khela_room_call_deliveries_total counter\nkhela_room_call_deliveries_total " << k.callDeliveries
    << "\n";
  // One TYPE line covers the whole family; the lines after it differ in the reason label.
  o << "# TYPE khela_room_calls_refused_total counter\n";
  o << "khela_room_calls_refused_total{reason=\"not_member\"} " << k.refusedNotMember << "\n";
  o << "khela_room_calls_refused_total{reason=\"too_large\"} " << k.refusedTooLarge << "\n";
  o << "khela_room_calls_refused_total{reason=\"rate_limited\"} " << k.refusedRateLimited << "\n";
  o << "khela_room_calls_refused_total{reason=\"bad_arguments\"} " << k.refusedBadArguments << "\n";
  o << "khela_room_calls_refused_total{reason=\"reserved\"} " << k.refusedReserved << "\n";
  return o.str();
}

}  // namespace khela::rooms
