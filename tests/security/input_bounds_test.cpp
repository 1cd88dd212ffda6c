// Hostile input against the server core, in process: JSON nested without end on every
// route that parses it, updates too large to check in time, a player's storage filled
// past its quota. Each attempt is refused with its documented code and changes nothing.
#include <string>
#include <vector>

#include "server/auth/crypto.h"
#include "server/core/core_fixture.h"
#include "server/http/http_routes.h"

namespace khela::testing {
namespace {

std::string Nested(std::size_t levels, const std::string& inner = "1") {
  return std::string(levels, '[') + inner + std::string(levels, ']');
}

class InputBoundsTest : public CoreTest, public ::testing::WithParamInterface<StoreFactory> {
 protected:
  HttpResponse Http(const std::string& method, const std::string& target, const std::string& body,
                    const std::string& token = "") {
    HttpRequest r;
    r.method = method;
    r.target = target;
    r.body = body;
    if (!token.empty()) r.headers["authorization"] = "Bearer " + token;
    return HandleHttp(core(), r);
  }
  static int CodeOf(const HttpResponse& r) {
    json j = json::parse(r.body, nullptr, false);
    return j.is_object() ? j.value("code", 0) : 0;
  }
};

// Every route that takes a JSON body refuses nesting over 64 levels, however it is
// spread over the body, with 400, before it signs anyone in or stores anything.
TEST_P(InputBoundsTest, DeepJsonIsRefusedOnEveryRoute) {
  Client& p = EmailPlayer();
  const std::string node = "/db/users/" + p.player;
  const json before = p.Get("users/" + p.player)["value"];
  struct Route {
    const char* method;
    std::string target;
    bool signed_in;
  };
  const std::vector<Route> routes = {
      {"POST", "/auth/signin", false},      {"POST", "/auth/signup", false},
      {"POST", "/auth/reset-mail", false},  {"POST", "/auth/phone/start", false},
      {"POST", "/auth/phone/verify", false}, {"POST", "/auth/reset", false},
      {"PUT", node + "/Deep", true},        {"PATCH", node, true},
  };
  const std::vector<std::string> bodies = {
      Nested(150000),                                           // the whole body, 300 KB
      "{\"email\":" + Nested(65, "\"a@example.com\"") + ",\"password\":\"secret-pass\"}",
      "{\"Deep\":" + Nested(100) + "}",
      "{\"a\":{\"b\":" + Nested(63) + "}}",                     // 65 levels in all
  };
  for (const auto& r : routes) {
    for (const auto& body : bodies) {
      HttpResponse res = Http(r.method, r.target, body, r.signed_in ? p.token : "");
      EXPECT_EQ(res.status, 400) << r.method << " " << r.target << " " << body.size();
      EXPECT_EQ(CodeOf(res), 400) << r.target << ": " << res.body.substr(0, 200);
    }
  }
  EXPECT_EQ(p.Get("users/" + p.player)["value"], before);
  EXPECT_TRUE(OutboxFiles("mail").empty());
  EXPECT_TRUE(OutboxFiles("sms").empty());
}

// The same bound holds for WebSocket frames and db.setRaw text: at most 64 levels of
// JSON text, so 64 pass and 65 do not; a frame's own object counts as one.
TEST_P(InputBoundsTest, DepthLimitIsExactForFramesAndRawValues) {
  Client& p = EmailPlayer();
  const std::string path = "users/" + p.player + "/Deep";
  struct Case {
    std::string op;
    std::string frame;
    bool accepted;
  };
  auto set_frame = [&](std::size_t levels) {
    return "{\"id\":1,\"op\":\"db.set\",\"path\":\"" + path + "\",\"value\":" + Nested(levels) + "}";
  };
  auto raw_frame = [&](std::size_t levels) {
    return json{{"id", 1}, {"op", "db.setRaw"}, {"path", path}, {"json", Nested(levels)}}.dump();
  };
  const std::vector<Case> cases = {
      {"db.set", set_frame(63), true},      {"db.set", set_frame(64), false},
      {"db.set", set_frame(150000), false}, {"db.setRaw", raw_frame(64), true},
      {"db.setRaw", raw_frame(65), false},  {"db.setRaw", raw_frame(150000), false},
  };
  for (const auto& c : cases) {
    p.Ok("db.remove", {{"path", path}});
    // A frame too deep to read is answered without its id.
    const bool unread = c.op == "db.set" && !c.accepted;
    json r = p.SendRaw(c.frame, unread ? json() : json(1));
    EXPECT_EQ(r.value("ok", false), c.accepted) << c.op << " " << c.frame.size() << ": " << r.dump().substr(0, 200);
    json stored = p.Get(path);
    EXPECT_EQ(stored["exists"], c.accepted) << c.op << " " << c.frame.size();
    if (!c.accepted) {
      EXPECT_EQ(r.value("code", 0), 400);
    }
  }
  // A frame too deep to read has no id to answer to.
  json bad = p.SendRaw(Nested(200000), json());
  EXPECT_EQ(bad["code"], 400);
  EXPECT_TRUE(bad["id"].is_null());
}

// One update is checked whole before any entry: the size, the entry count, then the
// paths in n log n. 40,000 entries are refused at once and nothing is written.
TEST_P(InputBoundsTest, UpdatesAreBoundedBeforeTheirEntriesAreChecked) {
  Client& p = EmailPlayer();
  const std::string node = "users/" + p.player;
  auto entries = [](std::size_t n, const std::string& prefix) {
    json v = json::object();
    for (std::size_t i = 0; i < n; ++i) v[prefix + std::to_string(i)] = 1;
    return v;
  };
  struct Case {
    const char* what;
    json values;
    int code;  // 0: accepted
  };
  json big = json::object();
  big["Big"] = std::string(1 << 20, 'x');
  const std::vector<Case> cases = {
      {"1000 entries", entries(1000, "Ok/"), 0},
      {"1001 entries", entries(1001, "Many/"), 413},
      {"40000 entries", entries(40000, "Flood/"), 413},
      {"over 1 MiB", big, 413},
  };
  for (const auto& c : cases) {
    json r = p.Send("db.update", {{"path", node}, {"values", c.values}});
    if (c.code == 0) {
      EXPECT_EQ(r["ok"], true) << c.what << ": " << r.dump().substr(0, 200);
    } else {
      EXPECT_EQ(r["ok"], false) << c.what;
      EXPECT_EQ(r.value("code", 0), c.code) << c.what << ": " << r.dump().substr(0, 200);
    }
  }
  json stored = p.Get(node)["value"];
  EXPECT_EQ(stored["Ok"].size(), 1000u);
  EXPECT_FALSE(stored.contains("Many"));
  EXPECT_FALSE(stored.contains("Flood"));
  EXPECT_FALSE(stored.contains("Big"));
}

// Two entries on one branch are refused wherever they sort: a key that sorts between
// a path and its child ("a!" sorts between "a" and "a/b" as text) must not hide them.
TEST_P(InputBoundsTest, OverlappingEntriesAreFoundInAnyOrder) {
  Client& p = EmailPlayer();
  const std::string node = "users/" + p.player;
  struct Case {
    std::vector<std::string> keys;
    bool overlap;
  };
  const std::vector<Case> cases = {
      {{"a", "a/b"}, true},
      {{"a/b", "a"}, true},
      {{"a", "a!", "a/b"}, true},
      {{"x", "a/b/c", "m", "a"}, true},
      {{"a/b", "q", "ab/"}, false},
      {{"a", "a/"}, true},  // one path written twice
      {{"a/b", "a/c", "ab", "a!"}, false},
      {{"a b", "a/b c"}, false},
  };
  for (const auto& c : cases) {
    p.Ok("db.remove", {{"path", node + "/U"}});
    json values = json::object();
    for (const auto& k : c.keys) values["U/" + k] = k;
    json r = p.Send("db.update", {{"path", node}, {"values", values}});
    std::string what = values.dump();
    if (c.overlap) {
      EXPECT_EQ(r.value("code", 0), 400) << what << ": " << r.dump();
      EXPECT_FALSE(p.Get(node + "/U")["exists"]) << what;
    } else {
      EXPECT_EQ(r["ok"], true) << what << ": " << r.dump();
    }
  }
  // Transactions use the same check.
  json tx = p.Send("db.transaction",
                   {{"ops", json::array({{{"path", node + "/T"}, {"value", 1}},
                                         {{"path", node + "/T!"}, {"value", 1}},
                                         {{"path", node + "/T/x"}, {"value", 2}}})}});
  EXPECT_EQ(tx.value("code", 0), 400) << tx.dump();
}

// Objects in a value extend the path of every leaf they hold: a leaf stays within
// the 32-key path limit.
TEST_P(InputBoundsTest, ValueObjectsCountTowardThePathLimit) {
  Client& p = EmailPlayer();
  auto nested_object = [](std::size_t levels) {
    json v = 1;
    for (std::size_t i = 0; i < levels; ++i) v = json{{"k", v}};
    return v;
  };
  const std::string base = "users/" + p.player + "/N";  // 3 keys
  struct Case {
    std::size_t levels;
    bool accepted;
  };
  for (const Case& c : std::vector<Case>{{29, true}, {30, false}, {60, false}}) {
    p.Ok("db.remove", {{"path", base}});
    json r = p.Send("db.set", {{"path", base}, {"value", nested_object(c.levels)}});
    EXPECT_EQ(r.value("ok", false), c.accepted) << c.levels << ": " << r.dump().substr(0, 200);
    if (!c.accepted) {
      EXPECT_EQ(r.value("code", 0), 413) << c.levels;
    }
    EXPECT_EQ(p.Get(base)["exists"], c.accepted) << c.levels;
  }
}

// A player's tree holds at most 8 MiB: the write past it is refused with 413 and
// leaves the tree as it was; removing data is always taken and makes room again;
// other players keep their own quota.
TEST_P(InputBoundsTest, PlayerStorageQuota) {
  Client& p = EmailPlayer();
  Client& other = EmailPlayer();
  const std::string node = "users/" + p.player + "/Blob/";
  const std::string chunk(1000000, 'q');
  int accepted = 0;
  for (int i = 0; i < 12; ++i) {
    json r = p.Send("db.set", {{"path", node + std::to_string(i)}, {"value", chunk}});
    if (r.value("ok", false)) {
      ++accepted;
      continue;
    }
    EXPECT_EQ(r.value("code", 0), 413) << r.dump();
    EXPECT_FALSE(p.Get(node + std::to_string(i))["exists"]);
    break;
  }
  EXPECT_EQ(accepted, 8);  // 8 chunks and the record fit under 8 MiB; the 9th does not
  // Also after a restart, when the count is made afresh from the stored rows.
  const std::string token = p.token, player = p.player, other_token = other.token, other_player = other.player;
  Reopen();
  Client& again = NewClient();
  again.Ok("auth.resume", {{"token", token}});
  EXPECT_EQ(again.Code("db.set", {{"path", node + "x"}, {"value", chunk}}), 413);
  EXPECT_EQ(again.Code("db.update", {{"path", "users/" + player}, {"values", {{"Blob/y", chunk}}}}), 413);
  again.Ok("db.remove", {{"path", node + "0"}});
  again.Ok("db.set", {{"path", node + "x"}, {"value", chunk}});
  Client& other_again = NewClient();
  other_again.Ok("auth.resume", {{"token", other_token}});
  other_again.Ok("db.set", {{"path", "users/" + other_player + "/Blob"}, {"value", chunk}});
}

// Files under one id share an 8 MiB quota; replacing a file counts only its new bytes.
TEST_P(InputBoundsTest, FileQuotaPerPlayer) {
  Client& p = EmailPlayer();
  const std::string bytes(2 << 20, 'f');
  const std::string data = Base64Encode(bytes);
  for (const char* name : {"a", "b", "c", "d"})
    p.Ok("file.upload", {{"path", p.player + "/" + name}, {"contentType", "image/png"}, {"data", data}});
  EXPECT_EQ(p.Code("file.upload", {{"path", p.player + "/e"}, {"contentType", "image/png"}, {"data", data}}), 413);
  EXPECT_EQ(p.Code("file.url", {{"path", p.player + "/e"}}), 404);
  p.Ok("file.upload", {{"path", p.player + "/a"}, {"contentType", "image/png"}, {"data", data}});
}

KHELA_ON_EACH_STORE(InputBoundsTest);

}  // namespace
}  // namespace khela::testing
