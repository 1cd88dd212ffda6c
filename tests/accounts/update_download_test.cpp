/*
 * Runs the update flow without a network: the component under test fetches a manifest, then the
 * package it names, and hands the file to the platform if hash and signature hold. The fixture
 * replaces the engine's download service with one that records each request and returns a handle
 * the test finishes by hand. A publisher with a real key pair signs the manifests, and its public
 * key is set as the engine's update key. A test sets bytes or an error on a handle, finishes it
 * and then runs frames, since the component reacts in the engine's ticks. The last two tests check
 * version comparison and manifest parsing without an engine.
 */
#include "accounts/update_download.h"

#include <sodium.h>

#include <filesystem>
#include <fstream>

#include "accounts/sign_out.h"
#include "accounts/update_check.h"
#include "accounts/update_key.h"
#include "accounts_fixture.h"
#include "platform/services/game_services.h"
#include "platform/storage/settings.h"
#include "platform/ui/slider.h"

namespace khela {
namespace {

// A download the test moves by hand; a file download writes its bytes when it ends.
struct ManualDownload final : Download {
  float p = 0;
  bool finished = false;
  std::optional<Error> error;
  std::vector<uint8_t> bytes;
  std::string file;
  float progress() const override { return p; }
  bool done() const override { return finished; }
  std::optional<Error> failure() const override { return error; }
  std::vector<uint8_t> body() const override { return bytes; }
  // Set `bytes` and `error` before calling this. A download without a target file keeps its bytes
  // for body() alone, and one with an error writes nothing, so a file already at the path stays as
  // it was.
  void Finish() {
    if (!file.empty() && !error) {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    p = 1;
    finished = true;
  }
};

// sodium_bin2hex writes two digits per byte and a closing zero, hence the extra character that is
// dropped again: 32 bytes need a buffer of 65 and give 64 digits.
std::string Hex(const unsigned char* data, size_t n) {
  std::string hex(n * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), data, n);
  hex.pop_back();
  return hex;
}

// Each instance makes a fresh key pair, so a second publisher is a stranger to the key the engine
// was given.
struct Publisher {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  Publisher() {
    // sodium_init returns 0 the first time, 1 when it was already initialised and -1 on failure,
    // so several publishers in one process are fine.
    EXPECT_GE(sodium_init(), 0);
    crypto_sign_keypair(pk, sk);
  }
  std::string key() const { return Hex(pk, sizeof pk); }
  // A manifest for `package` bytes, signed with this key.
  UpdateManifest Sign(const std::vector<uint8_t>& package, const std::string& version = "1.4.0") const {
    // The order matters: the package's digest goes into the manifest first, then the manifest's
    // text is signed while its signature is still empty. The signature so covers the package
    // through its digest, and a version changed later no longer matches.
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, package.data(), package.size());
    UpdateManifest m{version, "http://updates.test/khela.apk", Hex(digest, sizeof digest), ""};
    std::string text = UpdateSignedText(m);
    unsigned char sig[crypto_sign_BYTES];
    // The length output can be null because a detached signature has the fixed size
    // crypto_sign_BYTES.
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(), sk);
    m.signature = Hex(sig, sizeof sig);
    return m;
  }
};

std::vector<uint8_t> ManifestBytes(const UpdateManifest& m) {
  std::string text = nlohmann::json{{"version", m.version}, {"package", m.package}, {"sha256", m.sha256},
                                    {"signature", m.signature}}.dump();
  return {text.begin(), text.end()};
}

// The raw pointers refer to components that live in `engine`. `dir` is declared before the engine
// and so is destroyed after it, which keeps the data directory there for as long as the engine
// runs.
struct UpdateTest : ::testing::Test {
  TempDir dir;
  std::unique_ptr<Engine> engine;
  UpdateDownload* update = nullptr;
  Text* message = nullptr;
  Slider* slider = nullptr;
  Text* label = nullptr;
  Publisher publisher;
  std::vector<uint8_t> package{'P', 'K', 3, 4, 'k', 'h', 'e', 'l', 'a'};
  std::vector<uint8_t> servedManifest;
  // In order of request: index 0 is the manifest, index 1 the package. The pointers are shared, so
  // the test can still steer a download after handing it to the component.
  std::vector<std::shared_ptr<ManualDownload>> started;
  std::vector<std::string> urls;

  void SetUp() override {
    Log::SetStderr(false);
    EngineOptions o;
    o.dataDir = dir.path().string();
    engine = std::make_unique<Engine>(o);
    // Nothing finishes by itself here: the handle stays unfinished until the test calls Finish,
    // which lets a test stop the flow between any two steps.
    engine->Get<GameServices>().download = [this](const std::string& url, const std::string& file) {
      auto d = std::make_shared<ManualDownload>();
      d->file = file;
      urls.push_back(url);
      started.push_back(d);
      return d;
    };
    engine->Get<Settings>().SetString(UpdateDownload::kAddressSetting, "http://updates.test/manifest.json");
    engine->Get<UpdateKey>().hex = publisher.key();
    GameObject& canvas = engine->CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    update = &engine->CreateObject("UpdateDownload").AddComponent<UpdateDownload>();
    slider = &engine->CreateObject("DownloadPrograssView", canvas).AddComponent<Slider>();
    // With this range the slider shows percent, so a progress of 0.425 reads as 42.5.
    slider->SetRange(0, 100);
    label = &AddLabel(*engine, canvas, "PrograssBar");
    message = &AddLabel(*engine, canvas, "UpdateMessage");
    update->DownloadPrograssView = slider;
    update->PrograssBar = label;
    update->UpdateMessage = message;
    // The first tick comes after the fields are wired, so the component's first frame finds them
    // set.
    engine->Tick(0.02);
  }
  void TearDown() override { Log::SetStderr(true); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Tick(1.0 / 60.0);
  }
  // Serves the manifest, then the package bytes (after the given progress steps).
  void Run(const UpdateManifest& manifest, const std::vector<uint8_t>& bytes, std::optional<Error> packageError = {}) {
    // Needs `started` and `urls` to be empty, as it counts from zero; a test that calls Run twice
    // clears them in between. A failed ASSERT leaves this helper but not the calling test.
    update->DownloadUpdate();
    ASSERT_EQ(started.size(), 1u);
    started[0]->bytes = ManifestBytes(manifest);
    started[0]->Finish();
    Frames(2);
    // A manifest signed by the wrong key gets this far too: the refusal comes after the package
    // has been fetched.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(urls[1], manifest.package);
    EXPECT_EQ(started[1]->file, update->targetPath());
    started[1]->bytes = bytes;
    // Set before Finish, which looks at the error to decide whether to write the file.
    started[1]->error = packageError;
    started[1]->Finish();
    Frames(2);
  }
  // The platform notes the last thing it was asked to open, so an empty note means that no
  // installer was started.
  bool Opened() const { return !engine->platform().lastOpened.empty(); }
  bool FileLeft() const { return std::filesystem::exists(update->targetPath()); }
};

TEST_F(UpdateTest, SignedIntactPackageIsHandedToTheSystem) {
  Run(publisher.Sign(package), package);
  EXPECT_EQ(engine->platform().lastOpened, (dir.path() / "temp.apk").string());
  // The file has to stay, because the installer reads it after being opened.
  EXPECT_TRUE(FileLeft());
  EXPECT_EQ(label->text, "100 %");
  EXPECT_FALSE(update->downloading());
}

TEST_F(UpdateTest, TamperedPackageIsRefusedAndDeleted) {
  std::vector<uint8_t> tampered = package;
  // Flips one bit and keeps the length, so the digest is what gives the change away; the manifest
  // itself is properly signed.
  tampered[4] ^= 1;
  Run(publisher.Sign(package), tampered);
  EXPECT_FALSE(Opened());
  EXPECT_FALSE(FileLeft());
  EXPECT_NE(message->text.find("damaged"), std::string::npos) << message->text;
}

TEST_F(UpdateTest, WrongSignatureIsRefusedAndDeleted) {
  Publisher stranger;
  Run(stranger.Sign(package), package);  // intact, but not signed by the configured key
  EXPECT_FALSE(Opened());
  EXPECT_FALSE(FileLeft());
  EXPECT_NE(message->text.find("not signed"), std::string::npos) << message->text;
  // A version changed after signing fails the same way.
  UpdateManifest m = publisher.Sign(package);
  m.version = "9.9.9";
  started.clear();
  urls.clear();
  Run(m, package);
  EXPECT_FALSE(Opened());
}

TEST_F(UpdateTest, FailedDownloadDeletesTheFileAndSaysSo) {
  {
    // The failing download writes no file of its own, so this older one is what the component has
    // to delete. The block closes the stream before the run starts.
    std::ofstream old(update->targetPath());
    old << "an older partial download";
  }
  Run(publisher.Sign(package), package, Error(404, "HTTP status 404"));
  EXPECT_FALSE(Opened());
  EXPECT_FALSE(FileLeft());
  EXPECT_EQ(message->text, "The download failed: HTTP status 404");
}

TEST_F(UpdateTest, ProgressAndASecondPressWhileDownloading) {
  update->DownloadUpdate();
  started[0]->bytes = ManifestBytes(publisher.Sign(package));
  started[0]->Finish();
  Frames(2);
  ASSERT_EQ(started.size(), 2u);
  // The package is held at 42.5 percent: the slider keeps the fraction, while the label shows
  // whole percent, 42.
  started[1]->p = 0.425f;
  Frames(1);
  EXPECT_FLOAT_EQ(slider->value(), 42.5f);
  EXPECT_EQ(label->text, "42 %");
  update->DownloadUpdate();
  Frames(2);
  EXPECT_EQ(started.size(), 2u);  // nothing new started
  EXPECT_TRUE(update->downloading());
}

TEST_F(UpdateTest, WithoutAKeyNothingIsFetchedOrOpened) {
  engine->Get<UpdateKey>().hex.clear();
  // A file already at the target path must not be opened either. The temporary stream is closed at
  // the end of the statement.
  std::ofstream(update->targetPath()) << "left from before";
  update->DownloadUpdate();
  Frames(2);
  EXPECT_TRUE(started.empty());
  EXPECT_FALSE(Opened());
  EXPECT_FALSE(update->downloading());
  EXPECT_NE(message->text.find("No update key"), std::string::npos) << message->text;
}

TEST_F(UpdateTest, TheKeySurvivesSigningOut) {
  SignOutPlayer(*engine);
  engine->Tick(0.02);
  // The key is kept apart from the settings, which signing out clears.
  EXPECT_EQ(engine->Get<UpdateKey>().hex, publisher.key());
  // The stored address went with the settings; the connected server's serves.
  engine->Get<GameServices>().updateAddress = "http://server.test/updates/manifest.json";
  GameObject& canvas = engine->CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  update = &engine->CreateObject("UpdateDownload").AddComponent<UpdateDownload>();
  // Only the message label is wired on this new component, so the flow is also run without a
  // slider or progress label being given.
  update->UpdateMessage = &AddLabel(*engine, canvas, "UpdateMessage");
  update->DownloadUpdate();
  ASSERT_EQ(started.size(), 1u);
  started[0]->bytes = ManifestBytes(publisher.Sign(package));
  started[0]->Finish();
  Frames(2);
  ASSERT_EQ(started.size(), 2u);
  started[1]->bytes = package;
  started[1]->Finish();
  Frames(2);
  EXPECT_TRUE(Opened()) << update->UpdateMessage->text;
}

TEST_F(UpdateTest, TheConnectedServersAddressServesWhenNoneIsStored) {
  engine->Get<Settings>().DeleteKey(UpdateDownload::kAddressSetting);
  engine->Get<GameServices>().updateAddress = "http://server.test:7350/updates/manifest.json";
  update->DownloadUpdate();
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0], "http://server.test:7350/updates/manifest.json");
  // A stored address wins over the server's.
  started[0]->Finish();
  // The first download ended with an empty body, which is no manifest. These frames let that run
  // end, since a press during a running download is ignored.
  Frames(2);
  engine->Get<Settings>().SetString(UpdateDownload::kAddressSetting, "http://elsewhere.test/m.json");
  update->DownloadUpdate();
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[1], "http://elsewhere.test/m.json");
}

// Only a newer version than the installed one is downloaded; nothing published, or
// nothing newer, says so and fetches nothing more.
TEST_F(UpdateTest, OnlyANewerPublishedVersionIsDownloaded) {
  // Parts compare as numbers and missing parts count as zero: 1.10.0 is newer than 1.9.0 because
  // 10 > 9, and 1.4 equals 1.4.0. The "v2" manifest is correctly signed, but its version cannot be
  // read, so it is refused before any package is fetched.
  struct Case {
    const char* installed;
    std::optional<std::string> published;  // nullopt: the manifest's address answers 404
    bool downloads;
    const char* message;
  } cases[] = {
      {"1.0.0", std::nullopt, false, "Khela is up to date"},
      {"1.4.0", "1.4.0", false, "Khela is up to date"},
      {"1.4", "1.4.0", false, "Khela is up to date"},
      {"2.0.0", "1.10.0", false, "Khela is up to date"},
      {"1.9.0", "1.10.0", true, "Opening the installer..."},
      {"1.0.0", "1.0.1", true, "Opening the installer..."},
      {"1.0.0", "v2", false, "The update description is not valid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.installed) + " installed, " + c.published.value_or("nothing") + " published");
    // The rows share one engine and component, so what the previous row recorded is cleared first.
    // The last check of each row makes sure no download is left running, which would swallow the
    // next press.
    started.clear();
    urls.clear();
    engine->platform().lastOpened.clear();
    update->installedVersion = c.installed;
    update->DownloadUpdate();
    ASSERT_EQ(started.size(), 1u);
    if (c.published) started[0]->bytes = ManifestBytes(publisher.Sign(package, *c.published));
    else started[0]->error = Error(404, "HTTP status 404");
    started[0]->Finish();
    Frames(2);
    if (c.downloads) {
      ASSERT_EQ(started.size(), 2u);
      started[1]->bytes = package;
      started[1]->Finish();
      Frames(2);
    }
    // One request means the manifest alone was fetched.
    EXPECT_EQ(started.size(), c.downloads ? 2u : 1u);
    EXPECT_EQ(Opened(), c.downloads);
    EXPECT_EQ(message->text, c.message);
    EXPECT_FALSE(update->downloading());
  }
  // A failure other than "nothing there" is still said as it is.
  started.clear();
  update->DownloadUpdate();
  // Only a 404 counts as nothing being published; a 500 has to reach the player with its text.
  started[0]->error = Error(500, "HTTP status 500");
  started[0]->Finish();
  Frames(2);
  EXPECT_EQ(message->text, "The update could not be fetched: HTTP status 500");
}

// A missing order means that one side is no version. Whole numbers make 2.10.0 newer than 2.9, and
// 0.1 equal to 0.01, as 01 reads as 1. An empty part, a letter, a trailing space and a minus sign
// are each refused.
TEST(UpdateVersions, CompareAsDottedWholeNumbers) {
  struct Case {
    const char* a;
    const char* b;
    std::optional<int> order;
  } cases[] = {
      {"1.0.0", "1.0.0", 0}, {"1.0", "1.0.0", 0},  {"2.10.0", "2.9", 1}, {"1.0.0", "1.0.1", -1},
      {"10", "9.99", 1},     {"0.1", "0.01", 0},   {"1..2", "1", std::nullopt}, {"", "1", std::nullopt},
      {"1.x", "1", std::nullopt}, {"1.0 ", "1", std::nullopt}, {"-1", "1", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<int> got = CompareVersions(c.a, c.b);
    // Reduces the result to its sign, so the test does not depend on its size: 5 gives 1 - 0 = 1,
    // and -3 gives 0 - 1 = -1.
    if (got) *got = (*got > 0) - (*got < 0);
    EXPECT_EQ(got, c.order) << c.a << " vs " << c.b;
  }
}

TEST(UpdateManifestText, RefusesMalformedManifests) {
  // The lengths are those of a SHA-256 digest and a detached signature in hex: 32 bytes give 64
  // digits, 64 bytes give 128.
  const std::string sha(64, 'a'), sig(128, 'b');
  EXPECT_TRUE(ParseUpdateManifest(nlohmann::json{{"version", "1"}, {"package", "http://x"}, {"sha256", sha},
                                                 {"signature", sig}}.dump()));
  // Each entry breaks one thing: a hash one digit short, a signature of the right length with
  // non-hex letters, an empty version, no version, and an array in place of the object.
  for (const nlohmann::json& bad :
       {nlohmann::json{{"version", "1"}, {"package", "http://x"}, {"sha256", sha.substr(1)}, {"signature", sig}},
        nlohmann::json{{"version", "1"}, {"package", "http://x"}, {"sha256", sha}, {"signature", "zz" + sig.substr(2)}},
        nlohmann::json{{"version", ""}, {"package", "http://x"}, {"sha256", sha}, {"signature", sig}},
        nlohmann::json{{"package", "http://x"}, {"sha256", sha}, {"signature", sig}}, nlohmann::json::array()})
    EXPECT_FALSE(ParseUpdateManifest(bad.dump())) << bad.dump();
}

}  // namespace
}  // namespace khela
