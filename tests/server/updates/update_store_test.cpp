// Published updates: what GET /updates/ may serve, the publish command taking a package
// signed elsewhere, and the app's own check accepting what the server published (and
// refusing it once tampered).
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "../core/core_fixture.h"
#include "accounts/update_check.h"
#include "server/admin/admin_commands.h"
#include "server/http/http_routes.h"
#include "server/updates/update_store.h"
#include "publish.h"

namespace khela::testing {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so it is flushed and closed before the function returns, and a later
// read sees all the bytes. An existing file is replaced.
void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}
// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Plays both sides of an update. The publisher's folder holds the key, the packages and the
// signatures; data() is the server's own folder, which publish-update fills and Get reads back
// through the HTTP routes.
class UpdatesTest : public CoreTest {
 protected:
  fs::path data() { return dir_.path(); }
  // Runs `khela-server admin ARGS --data-dir DIR`; out and err are kept.
  int Admin(std::vector<std::string> args) {
    args.push_back("--data-dir");
    args.push_back(data().string());
    // Both streams are emptied first, so err holds the output of the latest command alone.
    out.str("");
    err.str("");
    return RunAdminCommand(args, out, err);
  }
  // Calls the HTTP handler directly, with no socket or client library between, so ".." and percent
  // escapes in the target reach the routes exactly as written.
  HttpResponse Get(const std::string& target, const std::string& method = "GET") {
    HttpRequest r;
    r.method = method;
    r.target = target;
    return HandleHttp(core(), r);
  }
  // The publisher's key, kept outside the server's data folder; made once.
  fs::path PublisherKey() {
    fs::path key = publisher_.path() / "publisher.key";
    // One key pair serves the whole test, so the public key returned by the first Publish also
    // verifies packages signed later.
    if (!fs::exists(key)) {
      std::ostringstream printed, failed;
      EXPECT_EQ(publish::Keygen(key, printed, failed), 0) << failed.str();
      // The public key is the first 64 characters Keygen prints. It is caught only when the pair
      // is made, so public_key_ stays empty until this has run once.
      public_key_ = printed.str().substr(0, 64);
    }
    return key;
  }
  // Signs `package` as `version` where the publisher is; returns the signature file.
  fs::path SignElsewhere(const fs::path& package, const std::string& version) {
    // The version is part of the name, so signing one package twice gives two files, such as
    // khela-2.1.0.apk-2.2.0.sig and khela-2.1.0.apk-2.3.0.sig, and the second does not overwrite
    // the first.
    fs::path sig = publisher_.path() / (package.filename().string() + "-" + version + ".sig");
    std::ostringstream o, e;
    EXPECT_EQ(publish::Sign(PublisherKey(), version, package, sig, o, e), 0) << e.str();
    return sig;
  }
  // One package signed by the publisher and published; returns the public key text.
  std::string Publish(const std::string& bytes, const std::string& version = "2.1.0") {
    // The file name stays the same whatever the version, so publishing 2.2.0 replaces the file
    // served for 2.1.0 instead of adding another.
    fs::path package = publisher_.path() / "khela-2.1.0.apk";
    WriteBytes(package, bytes);
    fs::path sig = SignElsewhere(package, version);
    EXPECT_EQ(Admin({"publish-update", "--version", version, "--package", package.string(), "--signature",
                     sig.string()}),
              0)
        << err.str();
    return public_key_;
  }
  // Separate from data(), so the search of the server's folder for the secret cannot meet the
  // publisher's own copy.
  ScratchDir publisher_;
  std::string public_key_;
  std::ostringstream out, err;
};

TEST(UpdateNames, OnlyPlainFileNamesAreServable) {
  for (const char* ok : {"manifest.json", "khela-2.1.0.apk", "Khela_2+b.tar.gz"}) EXPECT_TRUE(updates::IsServableName(ok)) << ok;
  // A leading dot is enough to refuse a name, which also covers temporary files such as
  // .manifest.json.tmp. "%2e%2e" is refused as it stands, without being decoded first.
  for (const char* bad : {"", ".", "..", "../khela.db", "a/b", ".manifest.json.tmp", "a\\b", "a b", "x\n", "%2e%2e"})
    EXPECT_FALSE(updates::IsServableName(bad)) << bad;
  // The letter itself is allowed, so it is the length of 129 that fails here.
  EXPECT_FALSE(updates::IsServableName(std::string(129, 'a')));
  EXPECT_TRUE(updates::IsValidVersion("2.1.0-rc1"));
  for (const char* bad : {"", "2.1\n0", "2.1 0", "../1"}) EXPECT_FALSE(updates::IsValidVersion(bad)) << bad;
}

TEST_F(UpdatesTest, TheServerNeverMakesOrHoldsTheSecretKey) {
  EXPECT_EQ(Admin({"update-keygen"}), 2);
  EXPECT_NE(err.str().find("khela-publish keygen"), std::string::npos) << err.str();
  std::string bytes = "package bytes";
  Publish(bytes);
  std::string secret = ReadBytes(PublisherKey());
  ASSERT_EQ(secret.size(), 64u);
  // Runs after a publish, so it covers whatever publishing wrote, in subfolders too.
  for (const auto& entry : fs::recursive_directory_iterator(data())) {
    if (!entry.is_regular_file()) continue;
    // Half the key is searched for, so a copy cut short after 32 characters would be found as
    // well.
    EXPECT_EQ(ReadBytes(entry.path()).find(secret.substr(0, 32)), std::string::npos) << entry.path();
  }
  EXPECT_FALSE(fs::exists(data() / updates::kOldKeyFolder));
  // A key pair left in the data folder by an earlier server is pointed out.
  fs::create_directories(data() / updates::kOldKeyFolder);
  // An empty folder is enough to bring the notice. Publish still expects exit code 0, so this is a
  // warning and not a refusal.
  Publish(bytes);
  EXPECT_NE(err.str().find("move it to where you sign"), std::string::npos) << err.str();
}

TEST_F(UpdatesTest, PublishedPackagePassesTheAppsCheckAndFailsItOnceTampered) {
  std::string bytes(300000, '\0');
  // Gives 0, 131, 11 and so on, repeating after 251 bytes. Zero bytes and values above 127 both
  // occur, so handling the package as text or as a C string would alter it.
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
  // nullopt means the package is accepted; a refusal returns a value.
  EXPECT_EQ(VerifyUpdatePackage(downloaded.string(), *manifest, key), std::nullopt);
  std::string tampered = package.body;
  // One flipped bit keeps the length the same, so only a check of the contents can notice it.
  tampered[1000] ^= 0x01;
  WriteBytes(downloaded, tampered);
  EXPECT_NE(VerifyUpdatePackage(downloaded.string(), *manifest, key), std::nullopt);
  // A version changed on the server after signing is refused too.
  WriteBytes(downloaded, package.body);
  // The bytes and the signature are both genuine here, so the refusal shows that the signature
  // covers the version as well as the package.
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

TEST_F(UpdatesTest, PublishRefusesAnythingButThePackageItsSignatureNamesAndChangesNothing) {
  std::string key = Publish("first package");
  std::string manifestBefore = Get("/updates/manifest.json").body;
  fs::path package = publisher_.path() / "khela-2.1.0.apk";
  WriteBytes(package, "second package");
  // The package is rewritten between the two signings, so the order matters: signedOther belongs
  // to bytes that are no longer on disk, signedThis to the ones that are.
  fs::path signedOther = SignElsewhere(package, "2.2.0");
  WriteBytes(package, "second package, changed after signing");
  fs::path signedThis = SignElsewhere(package, "2.3.0");
  fs::path garbage = publisher_.path() / "garbage.sig";
  WriteBytes(garbage, "{\"version\": \"2.3.0\", \"sha256\": \"zz\", \"signature\": \"\"}");
  fs::path huge = publisher_.path() / "huge.sig";
  WriteBytes(huge, std::string(10000, ' '));
  // A package of this name would land on the manifest's own place in the served folder.
  fs::path manifestName = publisher_.path() / "manifest.json";
  WriteBytes(manifestName, "{}");
  const std::string pkg = package.string();
  // In the first case the version fits the signature but the bytes have changed since; in the
  // second the bytes fit but the version asked for is 2.2.0, not the signed 2.3.0. The others have
  // an unusable signature file, version or package, or leave an argument out.
  struct Case {
    std::vector<std::string> args;
  } cases[] = {
      {{"publish-update", "--version", "2.2.0", "--package", pkg, "--signature", signedOther.string()}},
      {{"publish-update", "--version", "2.2.0", "--package", pkg, "--signature", signedThis.string()}},
      {{"publish-update", "--version", "2.3.0", "--package", pkg, "--signature", garbage.string()}},
      {{"publish-update", "--version", "2.3.0", "--package", pkg, "--signature", huge.string()}},
      {{"publish-update", "--version", "2.3.0", "--package", pkg, "--signature", (publisher_.path() / "no").string()}},
      {{"publish-update", "--version", "2.3.0", "--package", pkg}},
      {{"publish-update", "--version", "2.3.0\nforged", "--package", pkg, "--signature", signedThis.string()}},
      {{"publish-update", "--version", "2.3.0", "--package", (publisher_.path() / "missing.apk").string(),
        "--signature", signedThis.string()}},
      {{"publish-update", "--version", "2.3.0", "--package", publisher_.path().string(), "--signature",
        signedThis.string()}},
      {{"publish-update", "--version", "2.3.0", "--package", manifestName.string(), "--signature",
        signedThis.string()}},
      {{"publish-update", "--package", pkg, "--signature", signedThis.string()}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args[2] + " " + c.args.back());
    EXPECT_NE(Admin(c.args), 0);
    // A refusal must also say why, not just return a failing code.
    EXPECT_FALSE(err.str().empty());
  }
  // The one right pair (2.3.0 with the bytes it signed) still publishes afterwards;
  // before it, the first package and its manifest stood untouched.
  EXPECT_EQ(Get("/updates/manifest.json").body, manifestBefore);
  EXPECT_EQ(Get("/updates/khela-2.1.0.apk").body, "first package");
  for (const auto& entry : fs::directory_iterator(data() / updates::kFolder))
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  ASSERT_EQ(Admin({"publish-update", "--version", "2.3.0", "--package", pkg, "--signature", signedThis.string()}), 0)
      << err.str();
  auto manifest = ParseUpdateManifest(Get("/updates/manifest.json").body);
  ASSERT_TRUE(manifest);
  fs::path downloaded = dir_.path() / "temp.apk";
  WriteBytes(downloaded, Get("/updates/khela-2.1.0.apk").body);
  EXPECT_EQ(VerifyUpdatePackage(downloaded.string(), *manifest, key), std::nullopt);
}

TEST_F(UpdatesTest, RoutesServeOnlyPlainFilesOfTheFolder) {
  Publish("package bytes");
  fs::create_directories(data() / updates::kFolder / "sub");
  WriteBytes(data() / updates::kFolder / "sub" / "x", "inner");
  WriteBytes(data() / "outside.txt", "outside");
  // The name link.txt is plain, so a check of names alone would let it through; the route has to
  // notice that the entry is a link.
  fs::create_symlink(data() / "outside.txt", data() / updates::kFolder / "link.txt");
  WriteBytes(data() / updates::kFolder / ".hidden", "hidden");
  for (const char* target : {"/updates/..%2Foutside.txt", "/updates/../outside.txt", "/updates/sub", "/updates/sub/x",
                             "/updates/sub%2Fx", "/updates/link.txt", "/updates/.hidden", "/updates/", "/updates/none",
                             "/updates/..%2Fkhela.db"}) {
    HttpResponse r = Get(target);
    EXPECT_EQ(r.status, 404) << target << ": " << r.body;
    // "outside" is both the file's contents and part of its name, so a 404 body may neither leak
    // the one nor echo the other.
    EXPECT_EQ(r.body.find("outside"), std::string::npos) << target;
  }
  // Shows that the folder is being served, so the 404s above come from the targets themselves.
  EXPECT_EQ(Get("/updates/khela-2.1.0.apk").body, "package bytes");
  // A wrong method on an existing file gives 405, not the 404 of a missing one.
  EXPECT_EQ(Get("/updates/khela-2.1.0.apk", "PUT").status, 405);
  EXPECT_EQ(Get("/updates/manifest.json", "DELETE").status, 405);
}

}  // namespace
}  // namespace khela::testing
