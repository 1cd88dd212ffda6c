/*
 * Runs a room whose logic lives on the server against a scripted host: the tests queue the random
 * draws and set the balances, send requests as members, then read the calls delivered and the coin
 * moves recorded. The draws must be queued before the request that uses them. Refusals are checked
 * for their codes and for leaving the coins alone.
 */
#include "support/draw_room.h"
#include "tests/server/rooms/lobby_fixture.h"

namespace khela::rooms::testing {
namespace {

using wire::RoomError;

class DrawRoomTest : public LobbyTest {
 protected:
  // The logic has to be registered before the room is created, since creating a room with an
  // unknown logic is refused.
  void SetUp() override {
    lobby->RegisterLogic(DrawRoom::kKind, [] { return std::make_unique<DrawRoom>(); });
    RoomOptions o;
    o.logic = DrawRoom::kKind;
    CreateOk(1, "duel", o);
    JoinOk(2, "duel");
  }
};

TEST_F(DrawRoomTest, ServerDrawsAndTellsEveryMember) {
  host.draws = {4};
  ASSERT_TRUE(lobby->Request(P(2), "Draw", Args({int32_t(1), int32_t(6)})).ok());
  ASSERT_EQ(host.drawRanges.size(), 1u);
  EXPECT_EQ(host.drawRanges[0], std::make_pair(1, 6));
  // Member 2 made the request, yet both members must receive the same call.
  for (ConnectionId who : {1, 2}) {
    SCOPED_TRACE(who);
    auto calls = Calls(who);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["actor"], 0);  // from the server
    EXPECT_EQ(calls[0]["method"], "Drawn");
    EXPECT_EQ(*wire::DecodeArgs(calls[0]["args"]), (wire::RpcArgs{int32_t(2), int32_t(4)}));
  }
}

TEST_F(DrawRoomTest, FlipMovesTheStakeFromLoserToWinner) {
  host.balances = {{"player1", 500}, {"player2", 300}};
  // The draw counts members from zero, so 1 picks player2: 500 - 100 = 400 and 300 + 100 = 400.
  host.draws = {1};  // the second member wins
  ASSERT_TRUE(lobby->Request(P(1), "Flip", Args({int32_t(100)})).ok());
  EXPECT_EQ(host.balances["player1"], 400);
  EXPECT_EQ(host.balances["player2"], 400);
  ASSERT_EQ(host.moves.size(), 1u);
  EXPECT_EQ(host.moves[0].reason, "room.flip");
  EXPECT_EQ(host.moves[0].reference, "duel#1");
  auto calls = Calls(2);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(*wire::DecodeArgs(calls[0]["args"]), (wire::RpcArgs{int32_t(2), int32_t(100)}));

  // A short balance moves nothing and the requester hears why.
  host.draws = {0};
  // Both players hold 400 now, so neither could pay a stake of 1000.
  OpResult r = lobby->Request(P(2), "Flip", Args({int32_t(1000)}));
  EXPECT_EQ(r.code, 422);
  EXPECT_EQ(host.balances["player2"], 400);
  // Still just the call from the first flip: a failed flip is not announced to the room.
  EXPECT_EQ(Calls(1).size(), 1u);
}

TEST_F(DrawRoomTest, BadRequestsAndRoomsWithoutLogicAreRefused) {
  host.balances = {{"player1", 500}, {"player2", 300}};
  struct Case {
    const char* what;
    const char* method;
    json args;
  };
  // A negative stake, if let through, would move coins from the winner to the loser.
  const Case cases[] = {
      {"unknown method", "Grant", Args({int32_t(100)})},
      {"negative stake", "Flip", Args({int32_t(-100)})},
      {"stake as text", "Flip", Args({std::string("100")})},
      {"empty range", "Draw", Args({int32_t(6), int32_t(1)})},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    EXPECT_EQ(lobby->Request(P(1), tc.method, tc.args).code, static_cast<int>(RoomError::BadArguments));
  }
  EXPECT_TRUE(host.moves.empty());
  EXPECT_EQ(host.balances["player1"], 500);

  CreateOk(3, "plain");
  EXPECT_EQ(lobby->Request(P(3), "Draw", Args({int32_t(1), int32_t(6)})).code, static_cast<int>(RoomError::NoLogic));
  // A connection outside any room gets NotInRoom even with null arguments, so membership is
  // checked first.
  EXPECT_EQ(lobby->Request(P(9), "Draw", nullptr).code, static_cast<int>(RoomError::NotInRoom));
  RoomOptions o;
  o.logic = "no.such";
  EXPECT_EQ(lobby->Create(P(4), "x", o).code, static_cast<int>(RoomError::UnknownLogic));
  // A flip needs exactly two members.
  ASSERT_TRUE(lobby->Leave(P(2), false).ok());
  // The stake is valid and covered, which leaves the missing second member as the reason for the
  // refusal.
  EXPECT_EQ(lobby->Request(P(1), "Flip", Args({int32_t(10)})).code, static_cast<int>(RoomError::BadArguments));
}

}  // namespace
}  // namespace khela::rooms::testing
