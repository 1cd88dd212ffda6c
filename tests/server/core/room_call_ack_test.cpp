// A relayed call's answer is optional: "ack": false silences a relayed call's
// response, never a refusal's, and never the relay itself.
#include "core_fixture.h"
#include "platform/services/wire/rooms.h"
#include "server/rooms/room_service.h"

namespace khela::testing {
namespace {

class RoomCallAckTest : public CoreTest {};

TEST_F(RoomCallAckTest, OnlyARelayedCallSentWithoutAckGoesUnanswered) {
  auto rooms = rooms::RoomService::Install(core());
  Client& b = EmailPlayer();
  Client& c = EmailPlayer();
  b.Ok("room.create", {{"name", "acks"}});
  c.Ok("room.join", {{"name", "acks"}});
  const json args = wire::EncodeArgs(wire::RpcArgs{std::int32_t{7}});
  struct Case {
    const char* what;
    json ack;         // null: not sent
    std::string method;
    bool answered;    // a response frame comes back
    bool relayed;     // the other member gets the call
  };
  const std::vector<Case> cases = {
      {"default", nullptr, "Move", true, true},
      {"ack true", true, "Move", true, true},
      {"ack false", false, "Move", false, true},
      {"ack false, refused", false, std::string(65, 'm'), true, false},
  };
  int id = 1000;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    b.TakeAll();
    c.TakeAll();
    json frame = {{"id", ++id}, {"op", "room.call"}, {"view", 1}, {"method", k.method}, {"args", args}};
    if (!k.ack.is_null()) frame["ack"] = k.ack;
    b.conn().Receive(frame.dump());
    auto mine = b.TakeAll();
    auto theirs = c.TakeAll();
    EXPECT_EQ(mine.size(), k.answered ? 1u : 0u);
    if (!mine.empty()) {
      EXPECT_EQ(mine[0]["id"], id);
      EXPECT_EQ(mine[0]["ok"], k.relayed) << mine[0].dump();
    }
    ASSERT_EQ(theirs.size(), k.relayed ? 1u : 0u);
    if (k.relayed) {
      EXPECT_EQ(theirs[0]["args"], args);
    }
  }
}

}  // namespace
}  // namespace khela::testing
