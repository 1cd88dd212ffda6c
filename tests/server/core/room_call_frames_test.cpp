// Relayed calls read straight from their frame's text answer exactly as the ones
// parsed whole: two servers, one reading every frame whole, get the same frames
// from the same members, and every frame either sends is byte for byte the same.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/scratch_dir.h"

#include "server/core/server_core.h"
#include "server/program/core_assembly.h"
#include "server/rooms/room_service.h"

namespace khela::testing {
namespace {

using nlohmann::json;

// A connection that keeps every frame it is sent as text.
struct RawClient {
  // The callback captures its own shared pointer to the frames instead of `this`, so the list
  // stays alive for as long as the connection may still call it, even if this client is already
  // gone.
  explicit RawClient(ServerCore& core) : frames(std::make_shared<Frames>()) {
    auto f = frames;
    conn = core.Connect([f](std::string text) {
      std::lock_guard lock(f->mu);
      f->list.push_back(std::move(text));
    });
  }
  // Empties the list under the same lock the callback takes, so a caller gets only the frames that
  // arrived since the previous Take.
  std::vector<std::string> Take() {
    std::lock_guard lock(frames->mu);
    return std::exchange(frames->list, {});
  }
  // Sends a request built here and returns its response's result.
  json Ok(json request) {
    // Nothing waits between Receive and Take: the response has to be in the list by the time
    // Receive returns, or this ends in the failure below.
    conn->Receive(request.dump());
    // Frames without an "id" are events and are passed over. Take has already emptied the list, so
    // they are dropped and do not show up in a later Take.
    for (const auto& text : Take())
      if (json r = json::parse(text); r.contains("id")) {
        // A refusal fails the test but does not stop it; the caller then goes on with the "result"
        // of that frame, or null if it has none.
        EXPECT_EQ(r.value("ok", false), true) << r.dump();
        return r.value("result", json());
      }
    ADD_FAILURE() << "no response to " << request.dump();
    return json();
  }
  struct Frames {
    std::mutex mu;
    std::vector<std::string> list;
  };
  std::shared_ptr<Frames> frames;
  std::shared_ptr<ServerConnection> conn;
};

// One server with a room of two members, an outsider and a connection nobody signed in on.
struct Side {
  // Both sides of a comparison are built by the same steps, with the same clock, seed, limits and
  // order of sign-ups; only `whole` differs. Anything added here that varies from one Side to the
  // next would make their frames differ for reasons unrelated to parsing.
  Side(bool whole, rooms::LobbyLimits limits) {
    ServerConfig c;
    c.data_dir = dir.path();
    c.now_ms = [] { return std::int64_t{1767225600000}; };
    c.random_seed = 0;
    c.minimum_password_cost = true;
    c.parse_every_frame = whole;
    core = AssembleCore(c);
    service = rooms::RoomService::Install(*core, limits);
    // All four get a connection, but the sign-up loop below leaves out `nobody`, which stays
    // unauthenticated.
    for (auto* who : {&member, &other, &outsider, &nobody}) *who = std::make_unique<RawClient>(*core);
    // Gives p1, p2 and p3 to member, other and outsider. Two Sides can use the same addresses
    // because each keeps its data in its own folder.
    int n = 0;
    for (auto* who : {&member, &other, &outsider})
      (*who)->Ok({{"op", "auth.signUp"}, {"id", 1}, {"email", "p" + std::to_string(++n) + "@example.com"},
                  {"password", "secret-pass"}});
    member->Ok({{"op", "room.create"}, {"id", 2}, {"name", "r"}});
    other->Ok({{"op", "room.join"}, {"id", 2}, {"name", "r"}});
    // Drops whatever creating and joining the room sent, so that the first Send returns only what
    // its own frame caused.
    member->Take();
    other->Take();
  }
  // What every connection was sent after `sender` sent `frame`.
  std::vector<std::vector<std::string>> Send(RawClient& sender, const std::string& frame) {
    // The result's order is fixed: 0 is member, 1 other, 2 outsider, 3 nobody. Tests index into
    // it, whoever the sender was.
    sender.conn->Receive(frame);
    return {member->Take(), other->Take(), outsider->Take(), nobody->Take()};
  }
  // Members are destroyed in reverse order: the clients go first, then the service and the core,
  // and the folder last, once nothing has it open.
  ScratchDir dir;
  std::unique_ptr<ServerCore> core;
  std::shared_ptr<rooms::RoomService> service;
  std::unique_ptr<RawClient> member, other, outsider, nobody;
};

// Keeps the call budget out of the way: with a small one, later frames of a long table would be
// refused for the budget and their own answers would never be compared.
rooms::LobbyLimits Roomy() {
  rooms::LobbyLimits l;
  l.callBurst = 1e6;  // the clock stands still: no refill
  return l;
}

class RoomCallFramesTest : public ::testing::Test {
 protected:
  // Sends each frame as a member, as a signed-in outsider and as a connection without a session,
  // and compares what all four connections of each side received. Both sides get the same frames
  // in the same order, so their state stays in step from one frame to the next.
  void Compare(const std::vector<std::string>& frames) {
    for (const std::string& frame : frames)
      for (auto who : {&Side::member, &Side::outsider, &Side::nobody}) {
        SCOPED_TRACE(frame);
        // `who` is a pointer to a member of Side, so the same role is picked on either server.
        auto read = read_.Send(*(read_.*who), frame);
        auto whole = whole_.Send(*(whole_.*who), frame);
        EXPECT_EQ(read, whole);
        // The relayed event is laid out exactly as the JSON printer prints it.
        for (const auto& to : read)
          for (const auto& text : to) EXPECT_EQ(text, json::parse(text).dump());
      }
  }
  // The two servers differ only in the flag: `whole_` parses every frame whole and serves as the
  // expectation for `read_`.
  Side read_{false, Roomy()};
  Side whole_{true, Roomy()};
};

TEST_F(RoomCallFramesTest, EveryFrameIsAnsweredAsWhenParsedWhole) {
  // One string argument of 5000 characters, used by frame 27.
  const std::string big(5000, 'x');
  // Builds [{"i":0},{"i":1},...,{"i":32}], 33 arguments for frame 28; the comma is left out before
  // the first.
  std::string many = "[";
  for (int i = 0; i < 33; ++i) many += std::string(i ? "," : "") + "{\"i\":" + std::to_string(i) + "}";
  many += "]";
  // No expected answer is written beside a frame, since the other server supplies it. Many values
  // sit on an edge: 2147483647 is the largest 32-bit integer and 2147483648 one past it; 1e39 fits
  // a double but not a float, and 1e400 fits neither; 12345678901234567890 is too large for a
  // signed 64-bit integer but fits an unsigned one. The byte strings cover a leading byte order
  // mark, a lone 0xFF, an overlong form (C0 AF) and an encoded surrogate (ED A0 80). Bytes given
  // as \x escapes need ordinary literals, because a raw string would keep the backslash as text.
  const std::vector<std::string> frames = {
      // The usual shapes.
      R"({"op":"room.call","id":1,"ack":false,"view":1,"method":"M","args":[{"s":"x"}]})",
      R"({"op":"room.call","id":2,"ack":true,"view":0,"method":"Move","args":[]})",
      R"({"id":3,"view":2147483647,"method":"Step","op":"room.call","args":[{"i":-5},{"f":1.5},{"b":true},{"s":"h)"
      "\xC3\xA9llo \xE2\x9C\x93 \xF0\x9F\x98\x80\"},{\"f\":-0.0},{\"f\":3},{\"i\":2147483647},{\"i\":-2147483648},"
      R"({"f":1e+30},{"b":false},{"s":""}]})",
      " {\n\t\"op\" : \"room.call\" , \"id\" : -4 , \"view\" : 7 , \"method\" : \"M\" , \"args\" : [{\"s\":\"a\"}] }\r\n",
      // Odd but well-formed: the general path's business.
      R"({"op":"room.call","id":5,"view":1,"method":"M","args":[ {"i": 1} ]})",
      R"({"op":"room.call","id":6,"view":1,"method":"M\u0041","args":[{"s":"a\"b\\c\u00e9\n"}]})",
      R"({"op":"room.call","id":7,"view":1,"method":"M","args":[{"f":1.50},{"f":1e2},{"f":-0},{"f":0.1e1}]})",
      R"({"op":"room.call","id":8,"view":1,"method":"M","args":[],"extra":[1,2]})",
      R"({"op":"room.call","id":9,"view":1,"view":2,"method":"M","args":[]})",
      R"({"op":"room.call","id":10,"ack":"no","view":1,"method":"M","args":[]})",
      R"({"op":"room.call","id":11,"ack":null,"view":1,"method":"M","args":null})",
      R"({"op":"room.call","id":12,"view":1,"method":"M"})",
      R"({"op":"room.call","id":12345678901234567890,"view":1,"method":"M","args":[]})",
      R"({"op":"room.call","id":-0,"view":1,"method":"M","args":[]})",
      "\xEF\xBB\xBF{\"op\":\"room.call\",\"id\":13,\"view\":1,\"method\":\"M\",\"args\":[]}",
      // Refused by the relay's checks.
      R"({"op":"room.call","id":14,"view":-1,"method":"M","args":[]})",
      R"({"op":"room.call","id":15,"view":2147483648,"method":"M","args":[]})",
      R"({"op":"room.call","id":16,"view":"1","method":"M","args":[]})",
      R"({"op":"room.call","id":17,"view":1,"method":"","args":[]})",
      R"({"op":"room.call","id":18,"view":1,"method":")" + std::string(65, 'm') + R"(","args":[]})",
      R"({"op":"room.call","id":19,"view":1,"method":7,"args":[]})",
      R"({"op":"room.call","id":20,"view":1,"method":"M","args":{}})",
      R"({"op":"room.call","id":21,"view":1,"method":"M","args":[{"x":1}]})",
      R"({"op":"room.call","id":22,"view":1,"method":"M","args":[{"i":1.5}]})",
      R"({"op":"room.call","id":23,"view":1,"method":"M","args":[{"i":2147483648}]})",
      R"({"op":"room.call","id":24,"view":1,"method":"M","args":[{"i":1,"s":"x"}]})",
      R"({"op":"room.call","id":25,"view":1,"method":"M","args":[{"f":1e400}]})",
      R"({"op":"room.call","id":26,"view":1,"method":"M","args":[{"f":1e39}]})",
      R"({"op":"room.call","id":27,"view":1,"method":"M","args":[{"s":")" + big + R"("}]})",
      R"({"op":"room.call","id":28,"view":1,"method":"M","args":)" + many + "}",
      // Not JSON, or not a request.
      R"({"op":"room.call","id":29,"view":1,"method":"M","args":[])",
      R"({"op":"room.call","id":30,"view":1,"method":"M","args":[]}x)",
      "{\"op\":\"room.call\",\"id\":31,\"view\":1,\"method\":\"M\",\"args\":[{\"s\":\"\xFF\"}]}",
      "{\"op\":\"room.call\",\"id\":32,\"view\":1,\"method\":\"M\",\"args\":[{\"s\":\"\xC0\xAF\"}]}",
      "{\"op\":\"room.call\",\"id\":33,\"view\":1,\"method\":\"M\",\"args\":[{\"s\":\"\xED\xA0\x80\"}]}",
      "{\"op\":\"room.call\",\"id\":34,\"view\":1,\"method\":\"M\",\"args\":[{\"s\":\"a\tb\"}]}",
      R"({"op":"room.call","id":1.0,"view":1,"method":"M","args":[]})",
      R"({"op":"room.call","view":1,"method":"M","args":[]})",
      R"({"op":"room.Call","id":35,"view":1,"method":"M","args":[]})",
      R"({"op":"room.list","id":36})",
      R"([{"op":"room.call","id":37,"view":1,"method":"M","args":[]}])",
      "",
  };
  Compare(frames);
}

// With a burst of 3 and a clock that never moves, calls 100, 101 and 102 go through, while 103 and
// 104 find the budget spent.
TEST_F(RoomCallFramesTest, TheCallBudgetRunsOutAlike) {
  rooms::LobbyLimits tight;
  tight.callBurst = 3;
  // Needs its own pair of servers, because the fixture's are built with the roomy limits.
  Side read(false, tight), whole(true, tight);
  for (int i = 0; i < 5; ++i) {
    std::string frame = R"({"op":"room.call","id":)" + std::to_string(100 + i) +
                        R"(,"ack":false,"view":1,"method":"M","args":[{"i":1}]})";
    SCOPED_TRACE(frame);
    // Only shows that both sides agree at each step; the refusal itself is checked after the loop.
    EXPECT_EQ(read.Send(*read.member, frame), whole.Send(*whole.member, frame));
  }
  // The last two were refused, answered as such, and reached nobody.
  auto refused = read.Send(*read.member, R"({"op":"room.call","id":9,"ack":false,"view":1,"method":"M","args":[]})");
  // A sixth call meets the same empty budget. Although it says "ack": false, the sender at index 0
  // gets exactly one frame, the refusal, and the other member at index 1 gets nothing.
  ASSERT_EQ(refused[0].size(), 1u);
  EXPECT_EQ(json::parse(refused[0][0]).value("code", 0), 32009);
  EXPECT_TRUE(refused[1].empty());
}

}  // namespace
}  // namespace khela::testing
