/*
 * Checks that RPC arguments keep both value and type through JSON text, and that a malformed list
 * decodes to nothing rather than to its valid part.
 */
#include <gtest/gtest.h>

#include "platform/services/wire/rooms.h"

namespace khela::wire {
namespace {

using nlohmann::json;

TEST(RoomWire, ArgumentsRoundTripWithTheirTypes) {
  // The int row holds both int32 limits, and the last row sets 6 beside "6", so a decoder that
  // guessed types from looks would fail.
  const RpcArgs cases[] = {
      {},
      {int32_t(0), int32_t(-2147483647 - 1), int32_t(2147483647)},
      {1.5f, -0.0f, 3.4e38f},
      {true, false},
      {std::string(""), std::string("h\xC3\xA9llo \"quoted\"")},
      {int32_t(6), 2.0f, std::string("6"), true},
  };
  for (const auto& args : cases) {
    json wire = json::parse(EncodeArgs(args).dump());  // through text, as on the socket
    auto back = DecodeArgs(wire);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, args) << wire.dump();
  }
  // 2.0f must not come back as the int 2.
  auto two = DecodeArgs(json::parse(EncodeArgs({2.0f}).dump()));
  ASSERT_TRUE(two);
  EXPECT_TRUE(std::holds_alternative<float>((*two)[0]));
}

TEST(RoomWire, MalformedArgumentsAreRejectedWhole) {
  // The first two lie one past each int32 limit, and 1e300 fits a double but not a float.
  const json bad[] = {
      json::array({{{"i", 2147483648LL}}}),
      json::array({{{"i", -2147483649LL}}}),
      json::array({{{"i", "5"}}}),
      json::array({{{"f", "1.0"}}}),
      json::array({{{"f", 1e300}}}),
      json::array({{{"b", 1}}}),
      json::array({{{"s", 5}}}),
      json::array({{{"i", 1}}, 5}),
      json::array({json::object()}),
      json("text"),
  };
  for (const auto& j : bad) EXPECT_FALSE(DecodeArgs(j)) << j.dump();
  // JSON has no number for NaN or infinity, so one such value refuses the list.
  EXPECT_TRUE(EncodableArgs({1.0f}));
  EXPECT_FALSE(EncodableArgs({std::numeric_limits<float>::quiet_NaN()}));
  EXPECT_FALSE(EncodableArgs({int32_t(1), std::numeric_limits<float>::infinity()}));
}

}  // namespace
}  // namespace khela::wire
