#pragma once
// Reads a "room.call" request frame of the usual shape straight from its text, without
// building its JSON tree: the frame's members "op", "id", "view", "method", "args" and
// an optional boolean "ack", once each and nothing else, the arguments printed exactly
// as the JSON printer prints them (no spaces, strings without escapes, numbers in their
// shortest form) and every one of them a typed value of the wire. Any other frame is
// left to the general path (parsed whole): whatever this reader takes, that path
// would take alike and print the same event for.
#include <cstdint>
#include <optional>
#include <string_view>

#include "server/rooms/lobby.h"

namespace khela::rooms {

struct CallFrame {
  std::int64_t id = 0;
  bool ack = true;  // false: "ack": false, a relayed call gets no response
  CallText call;    // views into the frame's text
};

std::optional<CallFrame> ReadCallFrame(std::string_view frame);

}  // namespace khela::rooms
