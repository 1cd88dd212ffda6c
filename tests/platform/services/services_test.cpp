// The pieces of the service layer that work without a server: paths, snapshots of a
// value, the wire frames and base64 of file bytes.
#include <gtest/gtest.h>

#include "platform/services/cloud_database.h"
#include "platform/services/db_path.h"
#include "platform/services/service_error.h"
#include "platform/services/wire/frame.h"

namespace khela {
namespace {

using nlohmann::json;

// An empty list and nullopt mean different things: the first is the root, a valid path, the second
// a refusal. One slash at either end is tolerated, but a doubled slash is refused even at the end,
// as in "a/b//". Spaces and plus signs are ordinary key characters.
TEST(DbPath, ParsesKeysAndRefusesEmptyOnes) {
  struct Case {
    const char* text;
    std::optional<std::vector<std::string>> keys;
  } cases[] = {
      {"", std::vector<std::string>{}},
      {"/", std::vector<std::string>{}},
      {"users", std::vector<std::string>{"users"}},
      {"/users/abc/", std::vector<std::string>{"users", "abc"}},
      {"users/+880 17/Deposit Result", std::vector<std::string>{"users", "+880 17", "Deposit Result"}},
      {"a//b", std::nullopt},
      {"//", std::nullopt},
      {"a/b//", std::nullopt},
  };
  for (auto& c : cases) EXPECT_EQ(ParsePath(c.text), c.keys) << c.text;
}

TEST(DatabaseReference, ChildParentAndInvalidPaths) {
  DatabaseReference root(nullptr, "");
  DatabaseReference coin = root.Child("users").Child("+880 1711").Child("CoinData");
  EXPECT_EQ(coin.path(), "users/+880 1711/CoinData");
  EXPECT_EQ(coin.Key(), "CoinData");
  EXPECT_EQ(coin.Parent().path(), "users/+880 1711");
  // Three keys deep, so the third Parent reaches the root, whose path is the empty string.
  EXPECT_EQ(coin.Parent().Parent().Parent().path(), "");
  EXPECT_EQ(root.Child("/WithDraw/List/").path(), "WithDraw/List");
  // Without a database every operation fails at once, with a code, rather than hanging.
  auto t = coin.GetValue();
  ASSERT_TRUE(t.IsFaulted());
  EXPECT_EQ(t.error().code, ServiceError::NotReady);
  // As whole paths "" and "/" name the root, but as a child they are refused. Otherwise Child("")
  // would quietly address "users" itself, and a later write could hit the whole branch.
  for (const char* bad : {"", "/", "a//b"}) {
    DatabaseReference r = root.Child("users").Child(bad);
    EXPECT_FALSE(r.valid()) << bad;
    EXPECT_FALSE(r.Child("x").valid()) << "a child of an invalid reference stays invalid: " << bad;
  }
}

TEST(DataSnapshot, QueriesOnAValue) {
  DataSnapshot s("u1", json{{"b", {{"x", 1}}}, {"a", "50"}, {"c", false}});
  EXPECT_TRUE(s.Exists());
  EXPECT_EQ(s.ChildrenCount(), 3u);
  ASSERT_EQ(s.Children().size(), 3u);
  // The keys were given as b, a, c; nlohmann::json keeps object keys sorted, so index 0 is "a" and
  // index 2 is "c".
  EXPECT_EQ(s.Children()[0].Key(), "a");
  EXPECT_EQ(s.Children()[2].Value(), false);
  EXPECT_TRUE(s.HasChild("b/x"));
  EXPECT_TRUE(s.HasChild("c"));  // false is a value, not an absence
  EXPECT_FALSE(s.HasChild("a/x"));  // below a leaf
  EXPECT_FALSE(s.HasChild(""));
  EXPECT_FALSE(s.HasChild("b//x"));
  EXPECT_EQ(s.Child("b/x").Value(), 1);
  // A missing child still yields a snapshot that knows its key, so callers can chain first and
  // test Exists afterwards.
  EXPECT_EQ(s.Child("b/y").Key(), "y");
  EXPECT_FALSE(s.Child("b/y").Exists());
  EXPECT_EQ(json::parse(s.GetRawJsonValue()), s.Value());

  DataSnapshot leaf("CoinData", 65);
  EXPECT_FALSE(leaf.HasChildren());
  EXPECT_TRUE(leaf.Children().empty());
  EXPECT_EQ(leaf.GetRawJsonValue(), "65");
  // The quotes keep the string "65" apart from the number 65 in the raw JSON.
  EXPECT_EQ(DataSnapshot("CoinData", "65").GetRawJsonValue(), "\"65\"");
}

TEST(WireFrame, BuildsAndParsesEachKind) {
  wire::Frame req = wire::ParseFrame(wire::MakeRequest(7, "db.get", json{{"path", "users/a"}}));
  EXPECT_EQ(req.kind, wire::Frame::Kind::Request);
  EXPECT_EQ(req.id, 7);
  EXPECT_EQ(req.name, "db.get");
  EXPECT_EQ(req.body["path"], "users/a");

  // Arguments cannot override the id or op.
  wire::Frame sneaky = wire::ParseFrame(wire::MakeRequest(8, "db.get", json{{"id", 99}, {"op", "admin.unlock"}}));
  EXPECT_EQ(sneaky.id, 8);
  EXPECT_EQ(sneaky.name, "db.get");

  wire::Frame ok = wire::ParseFrame(wire::MakeSuccess(7, json{{"exists", false}}));
  EXPECT_EQ(ok.kind, wire::Frame::Kind::Response);
  EXPECT_TRUE(ok.ok);
  EXPECT_EQ(ok.result["exists"], false);

  wire::Frame no = wire::ParseFrame(wire::MakeFailure(7, 403, "refused"));
  EXPECT_EQ(no.kind, wire::Frame::Kind::Response);
  EXPECT_FALSE(no.ok);
  EXPECT_EQ(no.code, 403);
  EXPECT_EQ(no.message, "refused");

  wire::Frame ev = wire::ParseFrame(wire::MakeEvent("db.value", json{{"listener", 3}}));
  EXPECT_EQ(ev.kind, wire::Frame::Kind::Event);
  EXPECT_EQ(ev.name, "db.value");
  EXPECT_EQ(ev.body["listener"], 3);
}

TEST(WireFrame, RefusesMalformedFrames) {
  // The cases run from text that is not a JSON object, through an op without an id and fields of
  // the wrong type, to an id with neither op nor ok. Each has to come back as Invalid with a
  // reason in message; an exception would fail the test.
  for (const char* bad : {"", "not json", "[1,2]", "42", R"({"op":"db.get"})", R"({"id":"1","op":"db.get"})",
                          R"({"id":1,"op":5})", R"({"event":7})", R"({"id":1})", R"({"id":1,"ok":"yes"})"}) {
    wire::Frame f = wire::ParseFrame(bad);
    EXPECT_EQ(f.kind, wire::Frame::Kind::Invalid) << bad;
    EXPECT_FALSE(f.message.empty()) << bad;
  }
  // A failure without a code still reads as a failure.
  wire::Frame f = wire::ParseFrame(R"({"id":1,"ok":false})");
  EXPECT_EQ(f.kind, wire::Frame::Kind::Response);
  EXPECT_EQ(f.code, wire::Code::Internal);
}

TEST(WireFrame, FailureMessageWithInvalidUtf8StillEncodes) {
  // The bytes 0xff and 0xfe never occur in UTF-8, and nlohmann::json throws on such text when
  // dumping with its default settings. The encoder has to get past that, or the failure reply
  // would itself be lost. Only the kind and code are checked, as the message text may change.
  wire::Frame f = wire::ParseFrame(wire::MakeFailure(1, 400, std::string("bad key \xff\xfe")));
  EXPECT_EQ(f.kind, wire::Frame::Kind::Response);
  EXPECT_EQ(f.code, 400);
}

TEST(Base64, RoundTripsEveryLengthAndRefusesJunk) {
  std::vector<uint8_t> bytes;
  // The buffer grows by one byte after each pass, so lengths 0 to 69 are tried, covering all three
  // padding cases. On the first pass data() may be null with size 0.
  for (int n = 0; n < 70; ++n) {
    std::string encoded = wire::Base64Encode(bytes.data(), bytes.size());
    EXPECT_EQ(encoded.size() % 4, 0u);
    std::string back;
    ASSERT_TRUE(wire::Base64Decode(encoded, back)) << n;
    EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.end()), bytes) << n;
    // The cast wraps modulo 256: n = 0 gives 255, n = 1 gives 292 - 256 = 36. High and low byte
    // values both get through the round trip.
    bytes.push_back(static_cast<uint8_t>(n * 37 + 255));
  }
  EXPECT_EQ(wire::Base64Encode(reinterpret_cast<const uint8_t*>("Man"), 3), "TWFu");
  EXPECT_EQ(wire::Base64Encode(reinterpret_cast<const uint8_t*>("Ma"), 2), "TWE=");
  std::string out;
  // Refused here are incomplete groups, padding in the wrong place or in excess, and a character
  // outside the alphabet. "TWE=TWFu" is two groups that are fine alone, but padding may only end
  // the whole text.
  for (const char* bad : {"A", "AB=C", "A===", "TW=u", "TWFu=AAA", "TW*u", "TWE=TWFu"})
    EXPECT_FALSE(wire::Base64Decode(bad, out)) << bad;
}

}  // namespace
}  // namespace khela
