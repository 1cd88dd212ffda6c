// The plain HTTP routes (/db with a bearer token, /auth, /health, /metrics) and
// the file store (upload, download address, ownership).
#include "core_fixture.h"
#include "server/auth/crypto.h"
#include "server/http/http_routes.h"

namespace khela::testing {
namespace {

class HttpRoutesTest : public CoreTest, public ::testing::WithParamInterface<StoreFactory> {
 protected:
  // Calls the route handler in process, with no socket. An empty token sends no authorization
  // header at all, which is a different case from sending an unknown token.
  HttpResponse Do(const std::string& method, const std::string& target, const std::string& token = "",
                  const std::string& body = "") {
    HttpRequest r;
    r.method = method;
    r.target = target;
    if (!token.empty()) r.headers["authorization"] = "Bearer " + token;
    r.body = body;
    return HandleHttp(core(), r);
  }
};

TEST_P(HttpRoutesTest, DbRoutesFollowTheSameRules) {
  HttpResponse up = Do("POST", "/auth/signup", "", R"({"email":"h@example.com","password":"secret1"})");
  ASSERT_EQ(up.status, 200) << up.body;
  json acc = json::parse(up.body);
  std::string token = acc["token"], id = acc["playerId"];
  std::string node = "/db/users/" + id;
  // The owner may write the whole node with CoinData at "50", yet changing that balance to 900
  // further down is refused with 403.
  EXPECT_EQ(Do("PUT", node, token, R"({"Name":"H","CoinData":"50"})").status, 200);
  // The PATCH body uses relative paths like db.update, with a plain space in the key; in a request
  // target the same space must be written %20.
  EXPECT_EQ(Do("PATCH", node, token, R"({"Match Result/100/t":"Accepted"})").status, 200);
  HttpResponse got = Do("GET", node + "/Match%20Result", token);
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(json::parse(got.body), json::parse(R"({"100":{"t":"Accepted"}})"));
  // An absent node reads as JSON null, not as an error body.
  EXPECT_EQ(json::parse(Do("GET", node + "/Nothing", token).body), json());
  // A missing token and an unknown one both give 401; 403 is kept for a known player asking for a
  // path the rules close.
  EXPECT_EQ(Do("GET", node).status, 401);
  EXPECT_EQ(Do("GET", node, "bogus").status, 401);
  EXPECT_EQ(Do("GET", "/db/Admin/Code", token).status, 403);
  EXPECT_EQ(Do("PUT", node + "/CoinData", token, "900").status, 403);
  EXPECT_EQ(Do("PUT", node + "/X", token, "{broken").status, 400);
  EXPECT_EQ(Do("DELETE", node + "/Match%20Result", token).status, 200);
  // Comparing the whole node shows that the refused balance, the broken X and the deleted Match
  // Result have all left no trace.
  EXPECT_EQ(json::parse(Do("GET", node, token).body), json::parse(R"({"Name":"H","CoinData":"50"})"));
  EXPECT_EQ(Do("POST", "/auth/signin", "", R"({"email":"h@example.com","password":"wrong-1"})").status, 400);
  // The HTTP status is a plain 400; the body's own code is what tells a client which sign-in error
  // it met.
  EXPECT_EQ(json::parse(Do("POST", "/auth/signin", "", R"({"email":"h@example.com","password":"wrong-1"})").body)["code"], 12);
}

TEST_P(HttpRoutesTest, HealthAndMetrics) {
  EXPECT_EQ(json::parse(Do("GET", "/health").body)["status"], "ok");
  // Opens the one connection and makes the one sign-up counted below. Requests made through Do are
  // not counted as connections.
  Client& c = EmailPlayer();
  c.Code("db.get", {{"path", "Admin"}});
  c.Code("made.up");
  std::string m = Do("GET", "/metrics").body;
  EXPECT_NE(m.find("khela_connections 1"), std::string::npos) << m;
  EXPECT_NE(m.find("khela_ops_total{op=\"auth.signUp\"} 1"), std::string::npos) << m;
  EXPECT_NE(m.find("khela_ops_total{op=\"unknown\"} 1"), std::string::npos) << m;
  EXPECT_NE(m.find("khela_errors_total{code=\"403\"} 1"), std::string::npos) << m;
  EXPECT_NE(m.find("khela_op_seconds_count"), std::string::npos) << m;
  // An op name the server does not know is counted under "unknown", so clients cannot add new
  // labels to the metrics by sending made-up names.
  EXPECT_EQ(m.find("made.up"), std::string::npos);
  EXPECT_EQ(Do("GET", "/nowhere").status, 404);
}

// Derives from HttpRoutesTest to reuse Do. Its cases are TEST_F, so they run once with no
// StoreFactory parameter and must not call GetParam.
class FileStoreTest : public HttpRoutesTest {};

TEST_F(FileStoreTest, UploadIsFetchedBackByItsAddress) {
  Client& a = EmailPlayer();
  // The length of 16 keeps the two NUL bytes and the text after them; without it the string would
  // end after 8 bytes. This makes the round trip prove that content is binary-safe.
  std::string png("\x89PNG\r\n\x1a\n\0\0binary", 16);
  json up = a.Ok("file.upload", {{"path", a.player + "/ProfilePic.png"}, {"contentType", "image/png"}, {"data", Base64Encode(png)}});
  // The size counts decoded bytes, 16 here, not the 24 characters of Base64 that were sent.
  EXPECT_EQ(up["size"], png.size());
  std::string url = a.Ok("file.url", {{"path", a.player + "/ProfilePic.png"}})["url"];
  EXPECT_EQ(url, up["url"]);
  const std::string base = "http://127.0.0.1:7350";
  ASSERT_EQ(url.rfind(base + "/files/", 0), 0u) << url;
  // Do takes only the path and query, so the scheme, host and port are cut off first.
  HttpResponse got = Do("GET", url.substr(base.size()));
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.content_type, "image/png");
  EXPECT_EQ(got.body, png);
  // Without the token, or with a wrong one, nothing is served.
  std::string no_token = url.substr(base.size(), url.find('?') - base.size());
  EXPECT_EQ(Do("GET", no_token).status, 404);
  // A fetch with a bad token answers 404, unlike the /db routes, which answer 401.
  EXPECT_EQ(Do("GET", no_token + "?token=" + std::string(48, 'a')).status, 404);
  // A new upload changes the address; the old one stops working.
  a.Ok("file.upload", {{"path", a.player + "/ProfilePic.png"}, {"contentType", "image/png"}, {"data", Base64Encode("v2")}});
  EXPECT_EQ(Do("GET", url.substr(base.size())).status, 404);
}

TEST_F(FileStoreTest, UploadsOnlyUnderTheOwnIdAndWithinLimits) {
  Client& a = EmailPlayer();
  Client& b = EmailPlayer();
  EXPECT_EQ(a.Code("file.upload", {{"path", b.player + "/ProfilePic.png"}, {"contentType", "image/png"}, {"data", ""}}), 403);
  EXPECT_EQ(a.Code("file.upload", {{"path", "ProfilePic.png"}, {"contentType", "image/png"}, {"data", ""}}), 400);
  EXPECT_EQ(a.Code("file.upload", {{"path", a.player + "/../x"}, {"contentType", "image/png"}, {"data", ""}}), 400);
  EXPECT_EQ(a.Code("file.upload", {{"path", a.player + "/p.png"}, {"contentType", "image/png"}, {"data", "@@@"}}), 400);
  // One byte over 2 MiB, counted before Base64 encoding.
  EXPECT_EQ(a.Code("file.upload", {{"path", a.player + "/p.png"}, {"contentType", "image/png"},
                                   {"data", Base64Encode(std::string(2 * 1024 * 1024 + 1, 'x'))}}),
            413);
  // No upload to b's folder has succeeded, yet the answer is 403 and not 404: ownership is decided
  // before existence, so a player cannot probe for another's files.
  EXPECT_EQ(a.Code("file.url", {{"path", b.player + "/ProfilePic.png"}}), 403);
  EXPECT_EQ(a.Code("file.url", {{"path", a.player + "/Missing.png"}}), 404);
  // Over HTTP the same ownership holds.
  EXPECT_EQ(Do("PUT", "/files/" + b.player + "/ProfilePic.png", a.token, "bytes").status, 403);
  // Over HTTP the body is the file's raw bytes, with no Base64 or JSON around it, and the bearer
  // token decides whose folder may be written.
  HttpResponse put = Do("PUT", "/files/" + a.player + "/ProfilePic.png", a.token, "bytes");
  EXPECT_EQ(put.status, 200) << put.body;
}

// Only HttpRoutesTest has parameterised cases; FileStoreTest needs no entry here.
KHELA_ON_EACH_STORE(HttpRoutesTest);

}  // namespace
}  // namespace khela::testing
