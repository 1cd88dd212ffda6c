#pragma once
// A room with server-side behaviour, used to exercise RoomLogic end to end:
//  - "Draw"(min: int, max: int): the server draws a number in [min, max] and sends
//    "Drawn"(actor: int, number: int) to every member;
//  - "Flip"(stake: int): with exactly two members, the server draws the winner and
//    moves `stake` coins from the loser to the winner, then sends
//    "Flipped"(winner actor: int, stake: int) to every member. Nothing moves when the
//    loser's balance is short; the requester gets the wallet's refusal.
// Its calls go to view kView. Made with `holdsSeats`, a dropped member's seat is held
// (as in a match under way) whenever the lobby holds seats.
#include "server/rooms/room_logic.h"

namespace khela::rooms {

class DrawRoom final : public RoomLogic {
 public:
  static constexpr const char* kKind = "test.draw";
  static constexpr int32_t kView = 1;
  explicit DrawRoom(bool holdsSeats = false) : holdsSeats_(holdsSeats) {}
  bool HoldsSeats() const override { return holdsSeats_; }

  Outcome OnRequest(RoomContext& room, const Member& from, const std::string& method,
                    const wire::RpcArgs& args) override;

 private:
  int flips_ = 0;
  bool holdsSeats_ = false;
};

}  // namespace khela::rooms
