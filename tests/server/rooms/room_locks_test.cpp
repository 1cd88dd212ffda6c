// Rooms are locked one by one: a room whose logic waits (for a wallet transfer's
// commit, say) holds up only itself, never the lobby's matchmaking or other rooms.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "lobby_fixture.h"

namespace khela::rooms::testing {
namespace {

// Every request waits until the test opens the gate (at most 30 s).
struct Gate {
  std::mutex mu;
  std::condition_variable cv;
  bool entered = false;
  bool open = false;
};

class WaitingLogic : public RoomLogic {
 public:
  explicit WaitingLogic(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
  Outcome OnRequest(RoomContext& room, const Member&, const std::string&, const wire::RpcArgs&) override {
    std::unique_lock lock(gate_->mu);
    gate_->entered = true;
    gate_->cv.notify_all();
    gate_->cv.wait_for(lock, std::chrono::seconds(30), [&] { return gate_->open; });
    room.Send(0, 1, "Done", {});
    return {};
  }

 private:
  std::shared_ptr<Gate> gate_;
};

class RoomLocksTest : public LobbyTest {};

TEST_F(RoomLocksTest, ARoomWaitingOnItsLogicHoldsUpNoOtherRoomNorTheLobby) {
  auto gate = std::make_shared<Gate>();
  lobby->RegisterLogic("wait", [gate] { return std::make_unique<WaitingLogic>(gate); });
  RoomOptions slow;
  slow.logic = "wait";
  slow.visible = false;  // out of random joins, which would otherwise meet it first
  CreateOk(1, "slow", slow);
  JoinOk(2, "slow");
  CreateOk(3, "fast");
  JoinOk(4, "fast");

  std::atomic<bool> returned{false};
  OpResult waited;
  std::thread t([&] {
    waited = lobby->Request(P(1), "Go", nullptr);
    returned = true;
  });
  {
    std::unique_lock lock(gate->mu);
    gate->cv.wait(lock, [&] { return gate->entered; });
  }
  // While the slow room's logic waits: relay, matchmaking and membership elsewhere.
  EXPECT_TRUE(lobby->Call(P(3), 1, "M", nullptr).ok());
  EXPECT_EQ(Calls(4).size(), 1u);
  CreateOk(5, "other");
  EXPECT_TRUE(lobby->JoinRandom(P(6)).ok());
  EXPECT_TRUE(lobby->Leave(P(4), false).ok());
  lobby->Disconnected(3);
  lobby->Tick();
  EXPECT_EQ(lobby->RoomCount(), 3u);
  EXPECT_FALSE(returned) << "the other operations waited for the slow room";

  {
    std::lock_guard lock(gate->mu);
    gate->open = true;
  }
  gate->cv.notify_all();
  t.join();
  EXPECT_TRUE(waited.ok()) << waited.message;
  EXPECT_EQ(Calls(2).size(), 1u);  // the logic's answer reached its room once it was done
}

}  // namespace
}  // namespace khela::rooms::testing
