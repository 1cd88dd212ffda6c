// Which frames the relay reads straight from their text, and what it reads from them.
// (That the general path answers them alike: tests/server/core/room_call_frames_test.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/rooms/call_frame.h"

namespace khela::rooms {
namespace {

// Frames in `read` must come back field by field, while those in `left` must give an empty result,
// which hands them to the general path. A wrong refusal costs a slower path; a wrong acceptance
// would relay text that was not checked.
TEST(CallFrame, ReadsTheUsualShapesAndLeavesEveryOtherFrame) {
  struct Case {
    std::string frame;
    std::int64_t id;
    bool ack;
    int32_t view;
    // Both are raw JSON text as it stands in the frame, so the method keeps its quotes.
    std::string method, args;
    size_t count;
  };
  // These cover what may vary: the order of the members, white space around them, a negative id,
  // raw UTF-8 in strings and the lowest 32-bit int. The last frame has no `ack`, which then counts
  // as true.
  const std::vector<Case> read = {
      {R"({"op":"room.call","id":7,"ack":false,"view":1,"method":"M","args":[{"s":"x"}]})", 7, false, 1,
       R"("M")", R"([{"s":"x"}])", 1},
      {" { \"args\" : [] , \"method\":\"Move\",\"view\":0,\"id\":-3,\"ack\":true,\"op\":\"room.call\"}\n", -3, true,
       0, R"("Move")", "[]", 0},
      {"{\"op\":\"room.call\",\"id\":1,\"view\":5,\"method\":\"h\xC3\xA9\",\"args\":[{\"i\":-2147483648},{\"f\":0.1},"
       "{\"f\":-2},{\"b\":false},{\"s\":\"\xF0\x9F\x98\x80\"}]}",
       1, true, 5, "\"h\xC3\xA9\"", "[{\"i\":-2147483648},{\"f\":0.1},{\"f\":-2},{\"b\":false},{\"s\":\"\xF0\x9F\x98\x80\"}]",
       5},
  };
  // Numbers the printer would print otherwise, escapes, members out of place or
  // twice, odd types, broken text.
  const std::vector<std::string> left = {
      R"({"op":"room.call","id":1,"view":2147483647,"method":"h\u00e9","args":[]})",
      R"({"op":"room.call","id":1,"view":1,"method":"M","args":[{"f":0.10}]})",
      R"({"op":"room.call","id":1,"view":1,"method":"M","args":[{"f":1E5}]})",
      R"({"op":"room.call","id":01,"view":1,"method":"M","args":[]})",
      R"({"op":"room.call","id":-0,"view":1,"method":"M","args":[]})",
      R"({"op":"room.call","id":1,"view":1,"method":"M","args":[{"i":2147483648}]})",
      R"({"op":"room.call","id":1,"view":-1,"method":"M","args":[]})",
      R"({"op":"room.call","id":1,"view":1,"method":"","args":[]})",
      R"({"op":"room.call","id":1,"view":1,"method":"M","args":[{"s":"a","i":1}]})",
      R"({"op":"room.call","id":1,"view":1,"method":"M","args":[{"s":"a"},]})",
      R"({"op":"room.call","id":1,"view":1,"method":"M","args":[ ]})",
      R"({"op":"room.call","id":1,"view":1,"method":"M"})",
      R"({"op":"room.call","id":1,"view":1,"method":"M","args":[],"args":[]})",
      R"({"op":"room.call","id":1,"view":1,"method":"M","args":[],"x":0})",
      R"({"op":"room.list","id":1,"view":1,"method":"M","args":[]})",
      R"({"op":"room.call","id":1,"ack":0,"view":1,"method":"M","args":[]})",
      R"({"op":"room.call","id":1,"view":1,"method":"M","args":[]})" "x",
      "{\"op\":\"room.call\",\"id\":1,\"view\":1,\"method\":\"M\",\"args\":[{\"s\":\"\xE0\x80\x80\"}]}",
      "{\"op\":\"room.call\",\"id\":1,\"view\":1,\"method\":\"M\",\"args\":[{\"s\":\"\xF4\x90\x80\x80\"}]}",
      "{\"op\":\"room.call\",\"id\":1,\"view\":1,\"method\":\"M\",\"args\":[{\"s\":\"\xE2\x9C\"}]}",
      R"({"op":"room.call","id":1,"view":1,"method":"M","args":[])",
  };
  // Some of these are valid JSON and still left. 0.10 would be printed as 0.1, and 2147483648 is
  // one past the largest 32-bit int. `[ ]` is left although space between members is accepted,
  // since the argument text is passed on verbatim. The three frames with byte escapes are not
  // valid UTF-8: an overlong form, a code point past U+10FFFF and a sequence cut short.
  for (const auto& frame : left) EXPECT_FALSE(ReadCallFrame(frame)) << frame;
  for (const auto& k : read) {
    SCOPED_TRACE(k.frame);
    auto got = ReadCallFrame(k.frame);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->id, k.id);
    EXPECT_EQ(got->ack, k.ack);
    EXPECT_EQ(got->call.view, k.view);
    EXPECT_EQ(got->call.methodJson, k.method);
    // The size leaves out the two quotes and counts bytes, not characters: the accented method
    // name is 5 bytes with its quotes, so 3 are expected.
    EXPECT_EQ(got->call.methodBytes, k.method.size() - 2);
    EXPECT_EQ(got->call.argsJson, k.args);
    EXPECT_EQ(got->call.argsBytes, k.args.size());
    EXPECT_EQ(got->call.argCount, k.count);
    // An accepted frame is marked as already checked, in both its argument types and its decoding.
    EXPECT_TRUE(got->call.typed && got->call.decodes);
  }
}

}  // namespace
}  // namespace khela::rooms
