// Published updates: what GET /updates/ may serve, the key and publish commands, and the
// app's own check accepting what the server published (and refusing it once tampered).
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "../core/core_fixture.h"
#include "accounts/update_check.h"
#include "server/admin/admin_commands.h"
#include "server/http/http_routes.h"
#include "server/updates/update_store.h"

namespace khela::testing {
namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class UpdatesTest : public CoreTest {
 protected:
  fs::path data() { return dir_.path(); }
  // Runs `khela-server admin ARGS --data-dir DIR`; out and err are kept.
  int Admin(std::vector<std::string> args) {
    args.push_back("--data-dir");
    args.push_back(data().string());
    out.str("");
    err.str("");
    return RunAdminCommand(args, out, err);
  }
  HttpResponse Get(const std::string& target, const std::string& method = "GET") {
    HttpRequest r;
    r.method = method;
    r.target = target;
    return HandleHttp(core(), r);
  }
  // A key pair and one published package; returns the public key text.
  std::string Publish(const std::string& bytes, const std::string& version = "2.1.0") {
    std::string key;
    if (!fs::exists(data() / updates::kKeyFolder / updates::kPublicKeyName)) {
      EXPECT_EQ(Admin({"update-keygen"}), 0) << err.str();
      key = out.str();
    }
    fs::path package = dir_.path() / "khela-2.1.0.apk";
    WriteBytes(package, bytes);
    EXPECT_EQ(Admin({"publish-update", "--version", version, "--package", package.string()}), 0) << err.str();
    if (key.empty()) key = ReadBytes(data() / updates::kKeyFolder / updates::kPublicKeyName);
    while (!key.empty() && key.back() == '\n') key.pop_back();
    return key;
  }
  std::ostringstream out, err;
};

TEST(UpdateNames, OnlyPlainFileNamesAreServable) {
  for (const char* ok : {"manifest.json", "khela-2.1.0.apk", "Khela_2+b.tar.gz"}) EXPECT_TRUE(updates::IsServableName(ok)) << ok;
  for (const char* bad : {"", ".", "..", "../khela.db", "a/b", ".manifest.json.tmp", "a\\b", "a b", "x\n", "%2e%2e"})
    EXPECT_FALSE(updates::IsServableName(bad)) << bad;
  EXPECT_FALSE(updates::IsServableName(std::string(129, 'a')));
  EXPECT_TRUE(updates::IsValidVersion("2.1.0-rc1"));
  for (const char* bad : {"", "2.1\n0", "2.1 0", "../1"}) EXPECT_FALSE(updates::IsValidVersion(bad)) << bad;
}

TEST_F(UpdatesTest, KeygenKeepsTheSecretPrivateAndNeverReplacesIt) {
  ASSERT_EQ(Admin({"update-keygen"}), 0) << err.str();
  std::string printed = out.str();
  ASSERT_EQ(printed.size(), 65u);
  EXPECT_EQ(printed.find_first_not_of("0123456789abcdef"), 64u);
  EXPECT_EQ(ReadBytes(data() / updates::kKeyFolder / updates::kPublicKeyName), printed);
  fs::path secret = data() / updates::kKeyFolder / updates::kSecretKeyName;
  struct stat st {};
  ASSERT_EQ(stat(secret.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 64);
  std::string secretBytes = ReadBytes(secret);
  // The key folder is outside the served one.
  EXPECT_EQ(Get("/updates/..%2Fupdate-keys%2Fpublisher.secret").status, 404);
  EXPECT_EQ(Admin({"update-keygen"}), 1);
  EXPECT_NE(err.str().find("already exists"), std::string::npos);
  EXPECT_EQ(ReadBytes(secret), secretBytes);
  EXPECT_EQ(ReadBytes(data() / updates::kKeyFolder / updates::kPublicKeyName), printed);
}

TEST_F(UpdatesTest, PublishedPackagePassesTheAppsCheckAndFailsItOnceTampered) {
  std::string bytes(300000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 251);
  std::string key = Publish(bytes);
  HttpResponse manifestResponse = Get("/updates/manifest.json");
  ASSERT_EQ(manifestResponse.status, 200) << manifestResponse.body;
  auto manifest = ParseUpdateManifest(manifestResponse.body);
  ASSERT_TRUE(manifest) << manifestResponse.body;
  EXPECT_EQ(manifest->version, "2.1.0");
  EXPECT_EQ(manifest->package, "http://127.0.0.1:7350/updates/khela-2.1.0.apk");
  HttpResponse package = Get("/updates/khela-2.1.0.apk");
  ASSERT_EQ(package.status, 200);
  EXPECT_EQ(package.body, bytes);

  fs::path downloaded = dir_.path() / "temp.apk";
  WriteBytes(downloaded, package.body);
  EXPECT_EQ(VerifyUpdatePackage(downloaded.string(), *manifest, key), std::nullopt);
  std::string tampered = package.body;
  tampered[1000] ^= 0x01;
  WriteBytes(downloaded, tampered);
  EXPECT_NE(VerifyUpdatePackage(downloaded.string(), *manifest, key), std::nullopt);
  // A version changed on the server after signing is refused too.
  WriteBytes(downloaded, package.body);
  UpdateManifest relabelled = *manifest;
  relabelled.version = "9.0.0";
  EXPECT_NE(VerifyUpdatePackage(downloaded.string(), relabelled, key), std::nullopt);

  // A second publish replaces the manifest and the package; no temporary file is left.
  std::string next = bytes + "v2";
  Publish(next, "2.2.0");
  auto again = ParseUpdateManifest(Get("/updates/manifest.json").body);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->version, "2.2.0");
  WriteBytes(downloaded, Get("/updates/khela-2.1.0.apk").body);
  EXPECT_EQ(VerifyUpdatePackage(downloaded.string(), *again, key), std::nullopt);
  for (const auto& entry : fs::directory_iterator(data() / updates::kFolder))
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST_F(UpdatesTest, PublishRefusesWhatItCannotSign) {
  fs::path package = dir_.path() / "pkg.apk";
  WriteBytes(package, "bytes");
  EXPECT_NE(Admin({"publish-update", "--version", "1.0", "--package", package.string()}), 0);
  EXPECT_NE(err.str().find("update-keygen"), std::string::npos) << err.str();
  ASSERT_EQ(Admin({"update-keygen"}), 0);
  fs::path manifestName = dir_.path() / "manifest.json";
  WriteBytes(manifestName, "{}");
  struct Case {
    std::vector<std::string> args;
  } cases[] = {
      {{"publish-update", "--version", "1.0\nforged", "--package", package.string()}},
      {{"publish-update", "--version", "1.0", "--package", (dir_.path() / "missing.apk").string()}},
      {{"publish-update", "--version", "1.0", "--package", dir_.path().string()}},
      {{"publish-update", "--version", "1.0", "--package", manifestName.string()}},
      {{"publish-update", "--version", "1.0"}},
      {{"publish-update", "--package", package.string()}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    EXPECT_NE(Admin(c.args), 0);
  }
  EXPECT_FALSE(fs::exists(data() / updates::kFolder / updates::kManifestName));
  EXPECT_EQ(Get("/updates/manifest.json").status, 404);
}

TEST_F(UpdatesTest, RoutesServeOnlyPlainFilesOfTheFolder) {
  Publish("package bytes");
  fs::create_directories(data() / updates::kFolder / "sub");
  WriteBytes(data() / updates::kFolder / "sub" / "x", "inner");
  WriteBytes(data() / "outside.txt", "outside");
  fs::create_symlink(data() / "outside.txt", data() / updates::kFolder / "link.txt");
  WriteBytes(data() / updates::kFolder / ".hidden", "hidden");
  for (const char* target : {"/updates/..%2Foutside.txt", "/updates/../outside.txt", "/updates/sub", "/updates/sub/x",
                             "/updates/sub%2Fx", "/updates/link.txt", "/updates/.hidden", "/updates/", "/updates/none",
                             "/updates/..%2Fkhela.db"}) {
    HttpResponse r = Get(target);
    EXPECT_EQ(r.status, 404) << target << ": " << r.body;
    EXPECT_EQ(r.body.find("outside"), std::string::npos) << target;
  }
  EXPECT_EQ(Get("/updates/khela-2.1.0.apk").body, "package bytes");
  EXPECT_EQ(Get("/updates/khela-2.1.0.apk", "PUT").status, 405);
  EXPECT_EQ(Get("/updates/manifest.json", "DELETE").status, 405);
}

}  // namespace
}  // namespace khela::testing
