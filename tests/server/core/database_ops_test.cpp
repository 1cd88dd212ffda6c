// The db.* ops over in-process connections: value forms, keys with spaces,
// snapshots, updates, removal, and bad input that leaves nothing half-written.
#include "core_fixture.h"

namespace khela::testing {
namespace {

// The StoreFactory parameter picks the store the core runs on, so each case below must hold for
// any store it is given. Cases talk to the core through a Client and go to core().database()
// directly where the stored value itself is in question.
class DatabaseOpsTest : public CoreTest, public ::testing::WithParamInterface<StoreFactory> {};

TEST_P(DatabaseOpsTest, ValuesKeepTheirJsonType) {
  Client& c = EmailPlayer();
  std::string base = "users/" + c.player + "/Forms/";
  // The list index becomes the key, so "50" is stored at Forms/0 and the number 50 at Forms/1. The
  // empty string is a value like the others and must read back as existing.
  const std::vector<json> values = {"50", 50, -7, 2.5, true, false, "", json::array({1, "a"}), "text with spaces"};
  for (std::size_t i = 0; i < values.size(); ++i) c.Ok("db.set", {{"path", base + std::to_string(i)}, {"value", values[i]}});
  for (std::size_t i = 0; i < values.size(); ++i) {
    json snap = c.Get(base + std::to_string(i));
    EXPECT_TRUE(snap["exists"]);
    const json& got = snap["value"];
    EXPECT_EQ(got.is_string(), values[i].is_string()) << i;
    EXPECT_EQ(got.is_number_integer(), values[i].is_number_integer()) << i;
    // Equality alone would miss a changed number form, because nlohmann::json treats 50 and 50.0
    // as equal. The type checks catch an integer that comes back as a float; the array at index 7
    // fails all four on both sides and rests on the final comparison.
    EXPECT_EQ(got.is_number_float(), values[i].is_number_float()) << i;
    EXPECT_EQ(got.is_boolean(), values[i].is_boolean()) << i;
    EXPECT_EQ(got, values[i]) << i;
  }
  // Across a restart too (the forms live in SQLite, not only in memory).
  std::string player = c.player;
  Reopen();
  // Reads the database itself, with no client or sign-in after the restart. Index 0 is the text
  // "50", the form most easily mistaken for a number.
  auto v = core().database().Get(DbPath::Parse("users/" + player + "/Forms/0"));
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->is_string());
  EXPECT_EQ(*v, "50");
}

TEST_P(DatabaseOpsTest, SnapshotOfAMissingNodeIsAbsentNotAFailure) {
  Client& c = EmailPlayer();
  // A read of an absent node succeeds: the snapshot carries a null value and still names the last
  // path segment, "100", as its key.
  json snap = c.Get("users/" + c.player + "/Deposit Result/100");
  EXPECT_EQ(snap["exists"], false);
  EXPECT_TRUE(snap["value"].is_null());
  EXPECT_EQ(snap["key"], "100");
}

TEST_P(DatabaseOpsTest, KeysWithSpacesAndChildrenInKeyOrder) {
  Client& c = EmailPlayer();
  std::string node = "users/" + c.player + "/Match Result";
  // Only the slash separates keys, so "10:22 01 May, 2026" is one key with its colon, comma and
  // spaces kept. Match Result and 500 come into being with the leaf.
  c.Ok("db.set", {{"path", node + "/500/10:22 01 May, 2026"}, {"value", "Accepted"}});
  c.Ok("db.set", {{"path", node + "/100/09:01 02 May, 2026"}, {"value", "Rejected"}});
  json snap = c.Get(node);
  ASSERT_TRUE(snap["value"].is_object());
  std::vector<std::string> keys;
  for (const auto& [k, _] : snap["value"].items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"100", "500"}));
  EXPECT_EQ(snap["value"]["500"]["10:22 01 May, 2026"], "Accepted");
  EXPECT_EQ(snap["key"], "Match Result");
}

// In byte order the space, '-' and '.' sort before '/', and '0' sorts right after it. These
// siblings therefore lie just outside the range of paths beginning "a/", where a loose prefix or
// range match would pull them into a's subtree.
TEST_P(DatabaseOpsTest, SiblingsSharingAPrefixStayApart) {
  Client& c = EmailPlayer();
  std::string base = "users/" + c.player + "/S/";
  const std::vector<std::string> keys = {"a", "a b", "a.b", "a-b", "a0", "ab", "a\u00e9", "b"};
  for (const auto& k : keys) c.Ok("db.set", {{"path", base + json::parse("\"" + k + "\"").get<std::string>() + "/v"}, {"value", k}});
  for (const auto& k : keys) {
    std::string key = json::parse("\"" + k + "\"").get<std::string>();
    // The whole value must be the single child v, so a neighbour's data leaking into this node
    // fails as surely as a lost write.
    EXPECT_EQ(c.Get(base + key)["value"], json({{"v", k}})) << k;
  }
  c.Ok("db.remove", {{"path", base + "a"}});
  EXPECT_EQ(c.Get(base + "a")["exists"], false);
  EXPECT_EQ(c.Get(base + "a b")["value"]["v"], "a b");
  EXPECT_EQ(c.Get(base + "a0")["value"]["v"], "a0");
  // Eight siblings were written and one removed, so seven remain; the count also covers those not
  // read back singly.
  EXPECT_EQ(c.Get("users/" + c.player + "/S")["value"].size(), keys.size() - 1);
}

TEST_P(DatabaseOpsTest, SetRawReplacesTheNodeAndUpdateKeepsOtherChildren) {
  Client& c = EmailPlayer();
  std::string node = "users/" + c.player + "/Profile";
  c.Ok("db.setRaw", {{"path", node}, {"json", R"({"a":1,"b":{"c":"x"}})"}});
  // Keys in an update are paths relative to the node. "b/d" adds d inside b and leaves b/c alone,
  // whereas a key of "b" would address all of b.
  c.Ok("db.update", {{"path", node}, {"values", {{"b/d", 2}, {"e", "new"}}}});
  EXPECT_EQ(c.Get(node)["value"], json::parse(R"({"a":1,"b":{"c":"x","d":2},"e":"new"})"));
  c.Ok("db.setRaw", {{"path", node}, {"json", R"({"z":0})"}});
  EXPECT_EQ(c.Get(node)["value"], json::parse(R"({"z":0})"));
  // A null in an update removes that child: z goes and y arrives in the same write.
  c.Ok("db.update", {{"path", node}, {"values", {{"z", nullptr}, {"y", 1}}}});
  EXPECT_EQ(c.Get(node)["value"], json::parse(R"({"y":1})"));
}

TEST_P(DatabaseOpsTest, ALeafBecomesAnObjectAndRemovingTheLastChildRemovesTheParent) {
  Client& c = EmailPlayer();
  std::string node = "users/" + c.player + "/Box";
  c.Ok("db.set", {{"path", node}, {"value", "leaf"}});
  // A node is either a leaf or a parent, so writing below the text "leaf" discards that text.
  c.Ok("db.set", {{"path", node + "/inner"}, {"value", 3}});
  EXPECT_EQ(c.Get(node)["value"], json::parse(R"({"inner":3})"));
  c.Ok("db.remove", {{"path", node + "/inner"}});
  EXPECT_EQ(c.Get(node)["exists"], false);
  // An empty object has no leaf to store, so setting one leaves the node absent, just as removing
  // its last child does.
  c.Ok("db.set", {{"path", node}, {"value", json::object()}});
  EXPECT_EQ(c.Get(node)["exists"], false);
}

TEST_P(DatabaseOpsTest, BadFramesGetErrorsAndTheConnectionStaysUsable) {
  Client& c = EmailPlayer();
  struct Case {
    std::string frame;
    int code;
  };
  // The last frame gives its length because a plain C string would stop at the NUL. Its first 33
  // characters are a complete valid request; the NUL and the bracket after it make up the 35 and
  // must spoil it.
  const std::vector<Case> cases = {
      {"not json", 400},
      {"[1,2]", 400},
      {R"({"op":"db.get","path":"x"})", 400},                // no id
      {R"({"id":"7","op":"db.get","path":"x"})", 400},        // id not an integer
      {std::string(70, '[') + std::string(70, ']'), 400},     // nested too deeply
      {std::string("{\"id\":8,\"op\":\"db.get\",\"path\":\"x\"}\0[", 35), 400},  // a NUL ends no text
  };
  for (const auto& k : cases) {
    json r = c.SendRaw(k.frame, nullptr);
    EXPECT_EQ(r["ok"], false) << k.frame;
    EXPECT_EQ(r["code"], k.code) << k.frame;
    EXPECT_FALSE(r.value("message", "").empty());
  }
  EXPECT_EQ(c.Code("no.such.op"), 404);
  EXPECT_EQ(c.Code("db.get"), 400);                                           // path missing
  EXPECT_EQ(c.Code("db.get", {{"path", 5}}), 400);                            // path of the wrong type
  EXPECT_EQ(c.Code("db.get", {{"path", "users//x"}}), 400);                   // empty key
  EXPECT_EQ(c.Code("db.get", {{"path", std::string(800, 'a')}}), 413);        // over-long path
  EXPECT_EQ(c.Code("db.setRaw", {{"path", "users/" + c.player + "/x"}, {"json", "{bad"}}), 400);
  // Text after a NUL byte is not ignored: the whole text is invalid JSON and nothing is stored.
  EXPECT_EQ(c.Code("db.setRaw", {{"path", "users/" + c.player + "/x"}, {"json", std::string("{\"a\":1}\0}", 9)}}), 400);
  // Neither refused setRaw left anything behind, although the second one began with a complete
  // object, {"a":1}.
  EXPECT_EQ(c.Get("users/" + c.player + "/x")["exists"], false);
  EXPECT_EQ(c.Code("db.set", {{"path", "users/" + c.player + "/x"}, {"value", std::string(1100000, 'v')}}), 413);
  // Still usable afterwards.
  EXPECT_EQ(c.Get("users/" + c.player + "/CoinData")["value"], "50");
}

TEST_P(DatabaseOpsTest, AWriteWithOneBadPartWritesNothing) {
  Client& c = EmailPlayer();
  std::string node = "users/" + c.player;
  // A key with a control character deep inside the value.
  json bad = {{"good", 1}, {"nested", {{"ok", 1}, {std::string("bad\x01key"), 2}}}};
  // The keys good and nested/ok are valid on their own, so storing leaves one at a time before
  // checking the whole value would leave them behind.
  EXPECT_EQ(c.Code("db.set", {{"path", node + "/Stuff"}, {"value", bad}}), 400);
  EXPECT_EQ(c.Get(node + "/Stuff")["exists"], false);
  // An update whose second child breaks the rules.
  EXPECT_EQ(c.Code("db.update", {{"path", node}, {"values", {{"Name", "changed"}, {"CoinData", 999}}}}), 403);
  // Still the name the player started with: the refusal of CoinData takes the Name change down
  // with it.
  EXPECT_EQ(c.Get(node + "/Name")["value"], "P");
  // An update naming overlapping paths.
  EXPECT_EQ(c.Code("db.update", {{"path", node}, {"values", {{"A", 1}, {"A/B", 2}}}}), 400);
  // A cannot be the number 1 and the parent of B at once, so the update is refused instead of
  // letting the order of its entries decide.
  EXPECT_EQ(c.Get(node + "/A")["exists"], false);
}

// Supplies the stores to the cases above; a TEST_P whose fixture is never instantiated does not
// run.
KHELA_ON_EACH_STORE(DatabaseOpsTest);

}  // namespace
}  // namespace khela::testing
