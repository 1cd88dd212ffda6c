// The room service on a real server core: its draws come from the server's one seeded
// random source.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <utility>
#include <vector>

#include "server/auth/crypto.h"
#include "server/core/server_core.h"
#include "server/program/core_assembly.h"
#include "server/rooms/room_service.h"
#include "support/test_server.h"

namespace khela::rooms {
namespace {

// Room logic that draws in the range a request names and keeps what it drew.
class RecordingDraws final : public RoomLogic {
 public:
  explicit RecordingDraws(std::vector<int>& out) : out_(out) {}
  Outcome OnRequest(RoomContext& room, const Member&, const std::string&, const wire::RpcArgs& args) override {
    out_.push_back(room.host().Draw(std::get<int32_t>(args.at(0)), std::get<int32_t>(args.at(1))));
    return {};
  }

 private:
  std::vector<int>& out_;
};

struct ServerWithRooms {
  explicit ServerWithRooms(std::uint64_t seed) {
    ServerConfig config;
    config.data_dir = dir.path() / "server";
    config.now_ms = [] { return std::int64_t{1767225600000}; };
    config.random_seed = seed;
    config.minimum_password_cost = true;
    core = AssembleCore(std::move(config));
    LobbyLimits limits;
    limits.callBurst = 1e6;  // the clock stands still: no refill between requests
    service = RoomService::Install(*core, limits);
    service->lobby().RegisterLogic("record", [this] { return std::make_unique<RecordingDraws>(drawn); });
    RoomOptions o;
    o.logic = "record";
    EXPECT_TRUE(service->lobby().Create(Caller{1, "p1"}, "r", o).ok());
  }
  int Draw(int32_t lo, int32_t hi) {
    EXPECT_TRUE(service->lobby().Request(Caller{1, "p1"}, "Draw", wire::EncodeArgs(wire::RpcArgs{lo, hi})).ok());
    return drawn.empty() ? 0 : drawn.back();
  }

  TempDir dir;
  std::unique_ptr<ServerCore> core;
  std::shared_ptr<RoomService> service;
  std::vector<int> drawn;
};

TEST(RoomServiceDraws, AreTheNextValuesOfTheServersOwnSeededSource) {
  ServerWithRooms a(7);
  ServerWithRooms b(7);
  ServerWithRooms other(8);
  std::vector<int> fromA, fromB, fromOther;
  for (int i = 0; i < 16; ++i) {
    fromA.push_back(a.Draw(0, 999));
    fromOther.push_back(other.Draw(0, 999));
    // The same stream read straight from the twin server's source.
    fromB.push_back(static_cast<int>(b.core->random().Uniform(1000)));
  }
  EXPECT_EQ(fromA, fromB);
  EXPECT_NE(fromA, fromOther);
  // Whatever else the server draws (ids, codes) shares the stream with the rooms.
  a.core->random().Uniform(1000);
  b.Draw(0, 999);
  EXPECT_EQ(a.Draw(0, 999), b.Draw(0, 999));
}

TEST(RoomServiceDraws, StayInsideTheirRangeUpToTheWholeIntRange) {
  ServerWithRooms s(3);
  struct Case {
    int32_t lo, hi;
  };
  for (Case c : {Case{5, 5}, Case{-3, 2}, Case{0, 1}, Case{INT_MIN, INT_MIN + 1}, Case{INT_MAX - 1, INT_MAX},
                 Case{INT_MIN, INT_MAX}, Case{-1, INT_MAX}}) {
    SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
    bool low = false, high = false;
    for (int i = 0; i < 64; ++i) {
      int n = s.Draw(c.lo, c.hi);
      ASSERT_GE(n, c.lo);
      ASSERT_LE(n, c.hi);
      low |= n == c.lo;
      high |= n == c.hi;
    }
    // Narrow ranges show both ends within 64 draws (the chance of missing one is < 2^-30).
    if (int64_t(c.hi) - c.lo <= 5) {
      EXPECT_TRUE(low);
      EXPECT_TRUE(high);
    }
  }
}

}  // namespace
}  // namespace khela::rooms
