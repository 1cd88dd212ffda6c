#pragma once
// Wire types of the room service, shared by khela-server and the game client.
//
// A remote call's arguments travel as a JSON array of one-key objects that name the
// type: {"i": 32-bit int}, {"f": float}, {"s": string}, {"b": bool}. JSON alone cannot
// tell 1 from 1.0, and the receiver's handler expects exact types.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace khela::wire {

using RpcArg = std::variant<int32_t, float, bool, std::string>;
using RpcArgs = std::vector<RpcArg>;

// Error codes of the room service (16-bit, as the game shows them).
enum class RoomError : int {
  NameTaken = 32001,      // create: a room of that name exists
  NotFound = 32002,       // join by name: no such room
  Full = 32003,           // join by name: player limit reached
  Closed = 32004,         // join by name: the room is closed
  NoRandomRoom = 32005,   // join random: no visible, open room with space
  NotInRoom = 32006,      // the operation needs room membership
  AlreadyInRoom = 32007,  // create/join while a member of a room
  TooLarge = 32008,       // a call over the size limit
  RateLimited = 32009,    // too many calls in a short time
  BadArguments = 32010,   // malformed operation arguments
  NotMaster = 32011,      // only the master client may load a scene for the room
  UnknownLogic = 32012,   // create asked for a server-side behaviour that does not exist
  NotSignedIn = 32013,    // room operations need a signed-in session
  NoLogic = 32014,        // a request to a room without server-side behaviour
  Reserved = 32015,       // a call that names one of the server's own calls on a game view
  SeatGone = 32016,       // join by name: the player's held seat was given up (its time ran out)
};

inline const char* RoomErrorMessage(RoomError e) {
  switch (e) {
    case RoomError::NameTaken: return "A room with this name already exists";
    case RoomError::NotFound: return "Room does not exist";
    case RoomError::Full: return "Room is full";
    case RoomError::Closed: return "Room is closed";
    case RoomError::NoRandomRoom: return "No open room to join";
    case RoomError::NotInRoom: return "Not in a room";
    case RoomError::AlreadyInRoom: return "Already in a room";
    case RoomError::TooLarge: return "Call too large";
    case RoomError::RateLimited: return "Too many calls";
    case RoomError::BadArguments: return "Bad arguments";
    case RoomError::NotMaster: return "Only the master client may do this";
    case RoomError::UnknownLogic: return "Unknown room logic";
    case RoomError::NotSignedIn: return "Not signed in";
    case RoomError::NoLogic: return "This room takes no requests";
    case RoomError::Reserved: return "Only the server sends this call";
    case RoomError::SeatGone: return "Your seat is no longer held";
  }
  return "Room error";
}

// Operation and event names.
namespace room_op {
inline constexpr const char* kConnect = "room.connect";      // enter the lobby: count and list
inline constexpr const char* kList = "room.list";
inline constexpr const char* kCreate = "room.create";
inline constexpr const char* kJoin = "room.join";
inline constexpr const char* kJoinRandom = "room.joinRandom";
inline constexpr const char* kResume = "room.resume";        // take back the player's held seat
inline constexpr const char* kLeave = "room.leave";
inline constexpr const char* kSetOpen = "room.setOpen";
inline constexpr const char* kSetVisible = "room.setVisible";
inline constexpr const char* kCall = "room.call";
inline constexpr const char* kLoadScene = "room.loadScene";
inline constexpr const char* kRequest = "room.request";      // to the room's server-side logic
}  // namespace room_op

// Members of the ops' args (an op's answers and the events keep their own texts).
namespace room_arg {
inline constexpr const char* kName = "name";        // create, join, resume: the room's name
inline constexpr const char* kOptions = "options";  // create, and a joinRandom that may wait
inline constexpr const char* kLobby = "lobby";      // joinRandom: the lobby key ("" any)
inline constexpr const char* kBecomeInactive = "becomeInactive";  // leave
inline constexpr const char* kOpen = "open";        // setOpen, and an option
inline constexpr const char* kVisible = "visible";  // setVisible, and an option
inline constexpr const char* kScene = "scene";      // loadScene: a build index or a name
inline constexpr const char* kView = "view";        // call
inline constexpr const char* kMethod = "method";    // call, request
inline constexpr const char* kArgs = "args";        // call, request: typed arguments (EncodeArgs)
inline constexpr const char* kAck = "ack";          // call: false for no answer when relayed
inline constexpr const char* kAfter = "after";      // join, resume: how many room calls the device got
// --- the options' other members ---
inline constexpr const char* kMaxPlayers = "maxPlayers";
inline constexpr const char* kCleanupCacheOnLeave = "cleanupCacheOnLeave";
inline constexpr const char* kStake = "stake";
inline constexpr const char* kLogic = "logic";
}  // namespace room_arg

namespace room_event {
inline constexpr const char* kJoined = "room.joined";          // to the joiner (created: true for a new room)
inline constexpr const char* kLeft = "room.left";              // to the leaver
inline constexpr const char* kPlayerEntered = "room.playerEntered";
inline constexpr const char* kPlayerLeft = "room.playerLeft";
inline constexpr const char* kCall = "room.call";              // a relayed or server call
inline constexpr const char* kScene = "room.scene";            // the master loaded a scene for the room
inline constexpr const char* kFlags = "room.flags";            // open/visible changed
inline constexpr const char* kList = "room.list";              // lobby: count and rooms changed
inline constexpr const char* kPlayerAway = "room.playerAway";  // a member's link dropped: its seat is held
inline constexpr const char* kPlayerBack = "room.playerBack";  // a held seat was taken back
}  // namespace room_event

inline nlohmann::json EncodeArg(const RpcArg& a) {
  nlohmann::json j = nlohmann::json::object();
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, int32_t>) j["i"] = v;
        else if constexpr (std::is_same_v<T, float>) j["f"] = v;
        else if constexpr (std::is_same_v<T, bool>) j["b"] = v;
        else j["s"] = v;
      },
      a);
  return j;
}

// False when a float is not finite: JSON has no form for it.
inline bool EncodableArgs(const RpcArgs& args) {
  for (const auto& a : args)
    if (const float* f = std::get_if<float>(&a); f && !std::isfinite(*f)) return false;
  return true;
}

inline nlohmann::json EncodeArgs(const RpcArgs& args) {
  nlohmann::json j = nlohmann::json::array();
  for (const auto& a : args) j.push_back(EncodeArg(a));
  return j;
}

inline std::optional<RpcArg> DecodeArg(const nlohmann::json& j) {
  if (!j.is_object() || j.size() != 1) return std::nullopt;
  auto it = j.begin();
  const std::string& k = it.key();
  const nlohmann::json& v = it.value();
  if (k == "i") {
    if (!v.is_number_integer()) return std::nullopt;
    if (v.is_number_unsigned()) {
      auto u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
      return RpcArg{static_cast<int32_t>(u)};
    }
    auto n = v.get<int64_t>();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return RpcArg{static_cast<int32_t>(n)};
  }
  if (k == "f") {
    if (!v.is_number()) return std::nullopt;
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
    return RpcArg{static_cast<float>(d)};
  }
  if (k == "b") {
    if (!v.is_boolean()) return std::nullopt;
    return RpcArg{v.get<bool>()};
  }
  if (k == "s") {
    if (!v.is_string()) return std::nullopt;
    return RpcArg{v.get<std::string>()};
  }
  return std::nullopt;
}

// Every argument well-formed, or nothing.
inline std::optional<RpcArgs> DecodeArgs(const nlohmann::json& j) {
  if (j.is_null()) return RpcArgs{};
  if (!j.is_array()) return std::nullopt;
  RpcArgs out;
  out.reserve(j.size());
  for (const auto& e : j) {
    auto a = DecodeArg(e);
    if (!a) return std::nullopt;
    out.push_back(std::move(*a));
  }
  return out;
}

}  // namespace khela::wire
