// The /play/ files: what each answer carries (type, encoding, cache lifetime, policy)
// and that no request reaches a file outside the folder.
#include "server/http/play_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/scratch_dir.h"

namespace khela {
namespace {

// Builds a small web folder in a scratch directory, loads it into a PlayFiles and checks the
// answers Route gives to requests made by hand, with no socket in between. WriteFile and Get make
// the input and HeaderOf reads the output. SetUp writes the folder and then calls Load afresh for
// each fixture test, so no test sees another's state. Route returns an optional: no value means
// the target is not its concern, while a bad target under /play/ gets a real error answer. The
// last two tests cover a missing folder and the file name rule without the fixture.
void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Names are compared exactly, case included, and the first match wins. A missing header and an
// empty one both give "", so a check against "" accepts either.
std::string HeaderOf(const HttpResponse& r, const std::string& name) {
  for (const auto& [k, v] : r.headers)
    if (k == name) return v;
  return "";
}

// Header keys are stored in lower case. An empty acceptEncoding sends no such header at all, while
// an empty host is still sent as an empty header.
HttpRequest Get(std::string target, std::string acceptEncoding = "", std::string host = "127.0.0.1:7350") {
  HttpRequest req;
  req.method = "GET";
  req.target = std::move(target);
  if (!acceptEncoding.empty()) req.headers["accept-encoding"] = std::move(acceptEncoding);
  req.headers["host"] = std::move(host);
  return req;
}

// A built folder as the web build lays it out, with a secret beside it and below it.
class PlayFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    play_ = scratch_.path() / "play";
    WriteFile(play_ / "index.html", "<!doctype html>page");
    WriteFile(play_ / "index.html.gz", "gz-page");
    // Only this file and index.html get a .gz twin. The twin's text differs from the original's,
    // so a body shows which of the two was sent.
    WriteFile(play_ / "khela.0123456789ab.wasm", "wasm-bytes");
    WriteFile(play_ / "khela.0123456789ab.wasm.gz", "gz-wasm");
    WriteFile(play_ / "khela.aaaaaaaaaaaa.js", "js");
    WriteFile(play_ / "khela.bbbbbbbbbbbb.data", "fonts");
    WriteFile(play_ / "style.cccccccccccc.css", "css");
    WriteFile(play_ / "manifest.webmanifest", "{}");
    WriteFile(play_ / "sw.js", "worker");
    WriteFile(play_ / ".hidden", "hidden");
    WriteFile(play_ / "sub" / "inner.js", "inner");
    WriteFile(scratch_.path() / "secret.txt", "secret");
    std::string error;
    // A fatal failure here makes gtest skip the test body, so no test runs on a folder that did
    // not load.
    ASSERT_TRUE(files_.Load(play_, error)) << error;
  }

  testing::ScratchDir scratch_;
  std::filesystem::path play_;
  PlayFiles files_;
};

TEST_F(PlayFilesTest, EachFileHasItsTypeAndCacheLifetime) {
  struct Case {
    std::string target, type, body, cache;
  };
  // 365 days in seconds, expected only for names with a hash part. Fixed names such as sw.js get
  // no-cache, which lets a browser keep a copy but makes it ask again before using it. The ?v=2
  // case shows that the query is cut off before the name is looked up.
  const std::string kYear = "public, max-age=31536000, immutable";
  const Case cases[] = {
      {"/play/", "text/html; charset=utf-8", "<!doctype html>page", "no-cache"},
      {"/play/index.html", "text/html; charset=utf-8", "<!doctype html>page", "no-cache"},
      {"/play/khela.0123456789ab.wasm", "application/wasm", "wasm-bytes", kYear},
      {"/play/khela.aaaaaaaaaaaa.js", "text/javascript; charset=utf-8", "js", kYear},
      {"/play/khela.bbbbbbbbbbbb.data", "application/octet-stream", "fonts", kYear},
      {"/play/style.cccccccccccc.css", "text/css; charset=utf-8", "css", kYear},
      {"/play/manifest.webmanifest", "application/manifest+json", "{}", "no-cache"},
      {"/play/sw.js", "text/javascript; charset=utf-8", "worker", "no-cache"},
      {"/play/khela.0123456789ab.wasm?v=2", "application/wasm", "wasm-bytes", kYear},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    auto r = files_.Route(Get(c.target));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->content_type, c.type);
    EXPECT_EQ(r->body, c.body);
    EXPECT_EQ(HeaderOf(*r, "Cache-Control"), c.cache);
    EXPECT_EQ(HeaderOf(*r, "X-Content-Type-Options"), "nosniff");
    // Get sends no Accept-Encoding here, so even the files with a twin must come uncompressed.
    EXPECT_EQ(HeaderOf(*r, "Content-Encoding"), "");
  }
}

TEST_F(PlayFilesTest, GzipTwinGoesOnlyToClientsThatAcceptIt) {
  struct Case {
    std::string accept;
    bool gzip;
  };
  // A quality of zero is a refusal, "*" covers gzip, and case does not matter. "x-gzip-not"
  // contains the word, so a plain substring search would wrongly accept it.
  const Case cases[] = {
      {"gzip, deflate, br", true}, {"br;q=1.0, gzip;q=0.8", true}, {"*", true},
      {"gzip;q=0", false},         {"deflate", false},             {"", false},
      {"GZIP", true},              {"gzip;q=0.0", false},          {"x-gzip-not", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accept);
    auto r = files_.Route(Get("/play/khela.0123456789ab.wasm", c.accept));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, c.gzip ? "gz-wasm" : "wasm-bytes");
    EXPECT_EQ(HeaderOf(*r, "Content-Encoding"), c.gzip ? "gzip" : "");
    // Expected on the plain answer as well; otherwise a cache could hand one client's encoding to
    // another that cannot read it.
    EXPECT_EQ(HeaderOf(*r, "Vary"), "Accept-Encoding");
    EXPECT_EQ(r->content_type, "application/wasm");  // the type of what was compressed
  }
  // A file without a twin is sent as it is, whatever the client accepts.
  auto js = files_.Route(Get("/play/khela.aaaaaaaaaaaa.js", "gzip"));
  ASSERT_TRUE(js);
  EXPECT_EQ(js->body, "js");
  EXPECT_EQ(HeaderOf(*js, "Content-Encoding"), "");
  // A twin is never served under its own name.
  auto twin = files_.Route(Get("/play/index.html.gz"));
  ASSERT_TRUE(twin);
  EXPECT_EQ(twin->status, 404);
}

TEST_F(PlayFilesTest, PolicyAllowsOwnScriptsModuleAndSocketOnly) {
  auto r = files_.Route(Get("/play/", "", "192.168.1.20:7350"));
  ASSERT_TRUE(r);
  std::string csp = HeaderOf(*r, "Content-Security-Policy");
  EXPECT_NE(csp.find("default-src 'none'"), std::string::npos);
  EXPECT_NE(csp.find("script-src 'self' 'wasm-unsafe-eval';"), std::string::npos);
  EXPECT_NE(csp.find("connect-src 'self' ws://192.168.1.20:7350 wss://192.168.1.20:7350;"), std::string::npos);
  EXPECT_NE(csp.find("frame-ancestors 'none'"), std::string::npos);
  EXPECT_EQ(csp.find("unsafe-inline"), std::string::npos);
  // "wasm-" is five characters long, so the first "unsafe-eval'" must be the tail of the wasm one;
  // a bare 'unsafe-eval' ahead of it would be found earlier. If neither were present, npos + 5
  // would wrap to 4 and the check would still fail.
  EXPECT_EQ(csp.find("unsafe-eval'"), csp.find("wasm-unsafe-eval'") + 5);  // only the module's

  // A Host header that would widen the policy is not written into it.
  for (std::string host : {"a; script-src *", "a\r\nSet-Cookie: x", "evil.example/x", ""}) {
    SCOPED_TRACE(host);
    auto hostile = files_.Route(Get("/play/", "", host));
    ASSERT_TRUE(hostile);
    std::string p = HeaderOf(*hostile, "Content-Security-Policy");
    // The page is still served, with the socket addresses left out. The semicolon right after
    // 'self' shows that nothing of the host was added.
    EXPECT_NE(p.find("connect-src 'self'; "), std::string::npos);
    EXPECT_EQ(p.find("script-src *"), std::string::npos);
  }
}

TEST_F(PlayFilesTest, NothingOutsideTheFolderIsReached) {
  for (std::string target : {"/play/../secret.txt", "/play/%2e%2e/secret.txt", "/play/..%2fsecret.txt",
                             "/play/%2e%2e%2fsecret.txt", "/play/sub/inner.js", "/play/sub%2finner.js", "/play/sub",
                             "/play/.hidden", "/play//etc/passwd", "/play/%2fetc%2fpasswd", "/play/secret.txt",
                             "/play/index.html%00.png"}) {
    SCOPED_TRACE(target);
    auto r = files_.Route(Get(target));
    // Route must answer these itself with a 404, not pass them on with no value. That includes
    // sub/inner.js and .hidden, which do exist inside the folder.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
    // Several targets contain this word themselves, so the check also fails if the error body
    // repeats the requested path.
    EXPECT_EQ(r->body.find("secret"), std::string::npos);
    EXPECT_EQ(r->body.find("inner"), std::string::npos);
  }
}

TEST_F(PlayFilesTest, OtherTargetsAndMethods) {
  // Shares the letters "/play" but not the folder, so a bare prefix match would wrongly claim it.
  EXPECT_FALSE(files_.Route(Get("/players")));
  EXPECT_FALSE(files_.Route(Get("/updates/manifest.json")));

  auto bare = files_.Route(Get("/play"));
  ASSERT_TRUE(bare);
  // The slash matters to the page: from /play a relative "sw.js" would resolve to /sw.js, from
  // /play/ to /play/sw.js.
  EXPECT_EQ(bare->status, 308);
  EXPECT_EQ(HeaderOf(*bare, "Location"), "/play/");

  HttpRequest put = Get("/play/index.html");
  put.method = "PUT";
  put.body = "replaced";
  auto refused = files_.Route(put);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 405);
  EXPECT_EQ(files_.Route(Get("/play/index.html"))->body, "<!doctype html>page");  // unchanged
}

TEST(PlayFilesLoad, MissingFolderServesNothingAndSaysWhy) {
  testing::ScratchDir scratch;
  PlayFiles files;
  std::string error;
  // A missing folder is not a failed Load. It returns true with nothing to serve, and the reason
  // appears in the body of the 404.
  ASSERT_TRUE(files.Load(scratch.path() / "not-built", error));
  EXPECT_TRUE(files.empty());
  auto r = files.Route(Get("/play/"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
  EXPECT_NE(r->body.find("not built"), std::string::npos);
}

TEST(PlayFilesNames, HashedNamesAreRecognised) {
  struct Case {
    std::string name;
    bool hashed;
  };
  // The part before the extension must be exactly 12 lower-case hex digits, with a name in front
  // and a non-empty extension behind. The false cases break one rule each: capitals, 11 digits, 13
  // digits, no leading name, nothing after the last dot.
  const Case cases[] = {
      {"khela.0123456789ab.wasm", true}, {"boot.4cb99dad7889.js", true}, {"icon-192.abcdefabcdef.png", true},
      {"index.html", false},             {"sw.js", false},               {"khela.0123456789AB.wasm", false},
      {"khela.0123456789a.wasm", false}, {"khela.0123456789abc.wasm", false}, {"0123456789ab.js", false},
      {"khela.0123456789ab.", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsHashedName(c.name), c.hashed) << c.name;
}

}  // namespace
}  // namespace khela
