// The change messages between nodes: what a commit wrote arrives whole, split into
// messages NATS carries, and anything that is not such a message is refused whole.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/bus/nats/nats_change_bus.h"

namespace khela {
namespace {

// Round-trips database paths and session ends through the bus's text form. Encode may cut one list
// into several strings; Decode reads one string at a time, so the helper below joins the parts in
// message order before a test compares them with the original list. Refused input goes straight to
// the decoders, whose false result is checked.
std::vector<DbPath> DecodeAll(const std::vector<std::string>& messages) {
  std::vector<DbPath> all;
  for (const auto& m : messages) {
    std::vector<DbPath> part;
    EXPECT_TRUE(NatsChangeBus::Decode(m, part)) << m.substr(0, 80);
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

TEST(NatsChangeMessages, AWideCommitIsSplitAndArrivesWholeInOrder) {
  // Longest keys, and keys whose JSON text is longer than their bytes.
  std::vector<DbPath> paths;
  // Each middle key is over 200 bytes, so 400 paths hold more than 80,000 bytes of keys. Odd
  // entries carry a quote and a backslash, even ones multi-byte UTF-8.
  for (int i = 0; i < 400; ++i)
    paths.push_back(DbPath({"users", std::string(200, 'k') + std::to_string(i), i % 2 ? "a\"b\\c" : "\xe0\xa6\x95\xe0\xa7\x87"}));
  paths.push_back(DbPath());
  auto messages = NatsChangeBus::Encode(paths);
  // Without this the size and order checks could pass on a single message and prove nothing about
  // splitting.
  ASSERT_GT(messages.size(), 1u);
  for (const auto& m : messages) EXPECT_LE(m.size(), NatsChangeBus::kMaxMessageBytes);
  EXPECT_EQ(DecodeAll(messages), paths);
}

TEST(NatsChangeMessages, TheRootPathTravels) {
  auto messages = NatsChangeBus::Encode({DbPath()});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(DecodeAll(messages), std::vector<DbPath>{DbPath()});
}

TEST(NatsChangeMessages, WhatIsNotAChangeIsRefusedAndKeepsNothing) {
  // The key alone fills the limit and the JSON around it adds 14 bytes, so the message is over it.
  const std::string too_long = "{\"paths\":[\"" + std::string(NatsChangeBus::kMaxMessageBytes, 'a') + "\"]}";
  // Several lists start with a good "a" before the bad entry, which catches a decoder that keeps
  // what it read before failing.
  for (const std::string& bad : {std::string("not json"), std::string("[]"), std::string("{}"),
                                 std::string("{\"paths\":\"a/b\"}"), std::string("{\"paths\":[\"a\",3]}"),
                                 std::string("{\"paths\":[\"a\",\"b/../c\"]}"), std::string("{\"paths\":[\"a\",\"b\\u0001\"]}"),
                                 std::string("{\"paths\":[\"a\",\"" + std::string(300, 'z') + "\"]}"), too_long}) {
    // Starts non-empty, so the check below proves that a refusal also clears what the caller had
    // in the vector.
    std::vector<DbPath> paths = {DbPath({"left", "over"})};
    EXPECT_FALSE(NatsChangeBus::Decode(bad, paths)) << bad.substr(0, 60);
    EXPECT_TRUE(paths.empty()) << bad.substr(0, 60);
  }
}

TEST(NatsChangeMessages, EndedSessionsTravelAndOthersAreRefused) {
  // The quote in the player value must survive JSON escaping.
  for (const SessionEnd& end : {SessionEnd{SessionEnd::Kind::kToken, "3f9a"}, SessionEnd{SessionEnd::Kind::kPlayer, "p\"1"}}) {
    SessionEnd back;
    ASSERT_TRUE(NatsChangeBus::DecodeEnded(NatsChangeBus::EncodeEnded(end), back));
    EXPECT_EQ(back, end);
  }
  // An end names exactly one of the two keys: neither, both, an empty hash, a number and a
  // 257-character player are all refused.
  for (const std::string& bad : {std::string("{}"), std::string("{\"token_hash\":\"\"}"),
                                 std::string("{\"player\":7}"), std::string("{\"session\":\"x\"}"),
                                 std::string("{\"player\":\"a\",\"token_hash\":\"b\"}"),
                                 std::string("{\"player\":\"" + std::string(257, 'a') + "\"}"), std::string("[\"a\"]")}) {
    SessionEnd end;
    EXPECT_FALSE(NatsChangeBus::DecodeEnded(bad, end)) << bad.substr(0, 60);
  }
}

}  // namespace
}  // namespace khela
