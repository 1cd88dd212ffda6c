#pragma once
// One simulated device of the deterministic simulation: a signed-in player on an
// in-process link to the server core, and its own model of the match it plays, built
// only from what reaches it (the server's calls, its own answered requests), as a real
// device's lockstep copy is. Two devices of a match that saw the same calls hold equal
// models; a device whose link dropped holds a prefix of what the others saw. A dropped
// device may link again, resume its session and take its held seat back: what it missed
// then reaches it, and its model goes on from where it stood.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/wire/rooms.h"
#include "rules/board_rules.h"
#include "support/in_process_transport.h"

namespace khela::sim {

using nlohmann::json;

// A spin as the duel's server call announced it.
struct Spin {
  int randomTime = 0, item = 0, actor = 0, moved = 0, number = 0;
  bool operator==(const Spin&) const = default;
};

struct MatchModel {
  bool started = false;
  bool refused = false;
  // The duel: every spin in order, and the ending's reason once announced.
  std::vector<Spin> spins;
  // The board: the position, the throw it stands after, and whose throw it is.
  rules::Board board;
  int throws = 0;
  int face = 0;
  rules::Colour colour = rules::Colour::Blue;
  int sixes = 0;
  bool choosing = false;
  std::vector<int> movable;
  // Either game's result: the reason (duel) or winner actor and coins paid (board).
  std::optional<json> result;
};

class Device {
 public:
  Device(ServerCore& core, int index);
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Signs up and writes the first record (the sign-up's 50 coins); returns the player id.
  std::string SignUp();
  // A request and its response (null when the link is down or the answer did not come).
  json Send(const std::string& op, json args = json::object());
  // "room.request" with typed arguments; returns the response.
  json Ask(const std::string& method, const wire::RpcArgs& args = {});

  // Faults of the link: held frames arrive later, in one batch; a dropped link is gone.
  void Hold();
  void Release();
  void Drop();
  // A new link, the session resumed with its token, and room.resume of `room`: true when
  // the seat was taken back (its missed calls have arrived by then). A device whose seat
  // is gone stays linked but out of the match.
  // OwnMoveUnknown: its own board move was unanswered when the link went, so it cannot
  // tell whether the move was played (the others hear of it, the mover only from the
  // lost answer): it stays out rather than play on from a board that may be off.
  enum class Return { SeatTakenBack, SeatGone, NoSession, OwnMoveUnknown };
  Return Reconnect(const std::string& room);
  bool linked() const { return linked_; }
  // Linked and still playing the match (never dropped, or its seat taken back).
  bool seated() const { return linked_ && !out_; }
  int resumes() const { return resumes_; }
  bool holding() const { return holding_; }

  int index() const { return index_; }
  const std::string& player() const { return player_; }
  int actor() const { return actor_; }
  void set_actor(int actor) { actor_ = actor; }
  const MatchModel& model() const { return model_; }
  // Frames that reached the device and could not be read as the protocol says.
  const std::vector<std::string>& oddities() const { return oddities_; }

 private:
  void Arrived(const std::string& frame);
  void ServerCall(const std::string& method, const wire::RpcArgs& args);
  void Apply(int token);

  void Link();

  ServerCore& core_;
  std::unique_ptr<InProcessTransport> link_;
  bool linked_ = false;
  bool out_ = false;  // dropped, and not back in its seat
  int resumes_ = 0;
  std::uint64_t calls_ = 0;
  bool moveUnanswered_ = false;  // room calls that reached it: a return says how many
  std::string token_;
  bool holding_ = false;
  int index_;
  std::int64_t nextId_ = 0;
  // Requests without their answer yet: the move token of a "Move", else -1.
  std::map<std::int64_t, int> pending_;
  std::vector<json> responses_;
  std::string player_;
  int actor_ = 0;
  MatchModel model_;
  std::vector<std::string> oddities_;
};

}  // namespace khela::sim
