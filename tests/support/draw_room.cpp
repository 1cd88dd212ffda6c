/*
 * Each request is checked in full before the host is asked for a number or a coin move, and only a
 * success is sent to the room. An empty Outcome means success; a refusal goes back as the return
 * value alone.
 */
#include "support/draw_room.h"

namespace khela::rooms {

namespace {
// Null stands for both a missing argument and one of another type, so callers need a single test.
const int32_t* IntAt(const wire::RpcArgs& args, size_t i) {
  return i < args.size() ? std::get_if<int32_t>(&args[i]) : nullptr;
}
RoomLogic::Outcome Refuse(wire::RoomError e) {
  return {static_cast<int>(e), wire::RoomErrorMessage(e)};
}
}  // namespace

RoomLogic::Outcome DrawRoom::OnRequest(RoomContext& room, const Member& from, const std::string& method,
                                       const wire::RpcArgs& args) {
  if (method == "Draw") {
    const int32_t* lo = IntAt(args, 0);
    const int32_t* hi = IntAt(args, 1);
    if (args.size() != 2 || !lo || !hi || *lo > *hi) return Refuse(wire::RoomError::BadArguments);
    int n = room.host().Draw(*lo, *hi);
    room.Send(0, kView, "Drawn", {from.actor, n});
    return {};
  }
  if (method == "Flip") {
    const int32_t* stake = IntAt(args, 0);
    if (args.size() != 1 || !stake || *stake <= 0) return Refuse(wire::RoomError::BadArguments);
    // A local copy, so the two references below stay valid through the coin move.
    std::vector<Member> members = room.members();
    if (members.size() != 2) return Refuse(wire::RoomError::BadArguments);
    int w = room.host().Draw(0, 1);
    // The number drawn is the winner's index: with w = 1, members[1] wins and members[0] pays.
    const Member& winner = members[w];
    const Member& loser = members[1 - w];
    // The counter makes the last field differ for each flip of this object, "#1" and then "#2"; a
    // refused move uses up its number too.
    CoinMove move{loser.playerId, winner.playerId, *stake, "room.flip",
                  room.name() + "#" + std::to_string(++flips_)};
    WalletResult r = room.host().MoveCoins(move);
    if (!r.ok()) return r;
    room.Send(0, kView, "Flipped", {winner.actor, *stake});
    return {};
  }
  return Refuse(wire::RoomError::BadArguments);
}

}  // namespace khela::rooms
