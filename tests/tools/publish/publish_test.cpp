/*
 * Drives the key-making and signing commands through Run with captured streams, in a scratch
 * folder. A key made by keygen signs a package, and the result goes to VerifyUpdatePackage, so the
 * signer and the checker must agree on the signed text and its encoding. Refused commands are
 * judged by their exit status, a message on the error stream and the absence of a signature file.
 */
#include "publish.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "accounts/update_check.h"
#include "support/scratch_dir.h"

namespace khela::publish {
namespace {

namespace fs = std::filesystem;
using khela::testing::ScratchDir;

// A missing file reads as an empty string, because the stream's iterator then starts at the end.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Publisher {
  ScratchDir dir;
  std::ostringstream out, err;
  fs::path key() const { return dir.path() / "publisher.key"; }
  // Both streams are emptied first, so out and err hold the text of the latest command alone. Copy
  // what is still needed, such as a printed public key, before the next call.
  int Cmd(std::vector<std::string> args) {
    out.str("");
    err.str("");
    return Run(args, out, err);
  }
};

TEST(PublishTool, KeygenKeepsTheSecretPrivateAndNeverReplacesIt) {
  Publisher p;
  ASSERT_EQ(p.Cmd({"keygen", "--key", p.key().string()}), 0) << p.err.str();
  std::string printed = p.out.str();
  // A 32-byte public key gives 64 hex digits and the newline makes 65, so the first character that
  // is not a lower-case hex digit must sit at index 64.
  ASSERT_EQ(printed.size(), 65u);
  EXPECT_EQ(printed.find_first_not_of("0123456789abcdef"), 64u);
  struct stat st {};
  ASSERT_EQ(stat(p.key().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The secret key is stored as 64 raw bytes, not as hex.
  EXPECT_EQ(st.st_size, 64);
  std::string secret = ReadBytes(p.key());
  EXPECT_EQ(printed.find(secret), std::string::npos);
  EXPECT_EQ(p.Cmd({"keygen", "--key", p.key().string()}), 1);
  EXPECT_NE(p.err.str().find("already exists"), std::string::npos) << p.err.str();
  EXPECT_EQ(ReadBytes(p.key()), secret);
}

TEST(PublishTool, ASignatureTheAppsCheckAcceptsForThatPackageOnly) {
  Publisher p;
  ASSERT_EQ(p.Cmd({"keygen", "--key", p.key().string()}), 0);
  std::string key = p.out.str().substr(0, 64);
  fs::path package = p.dir.path() / "khela-3.0.apk";
  std::string bytes(200000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 253);
  // The temporary stream is closed at the end of this statement, so the whole package is on disk
  // before sign reads it.
  std::ofstream(package, std::ios::binary) << bytes;
  ASSERT_EQ(p.Cmd({"sign", "--key", p.key().string(), "--version", "3.0", "--package", package.string()}), 0)
      << p.err.str();
  nlohmann::json doc = nlohmann::json::parse(ReadBytes(package.string() + ".sig"));
  UpdateManifest m{doc["version"], "http://x/khela-3.0.apk", doc["sha256"], doc["signature"]};
  EXPECT_EQ(m.version, "3.0");
  EXPECT_EQ(Sha256OfFile(package.string()), m.sha256);
  EXPECT_EQ(VerifyUpdatePackage(package.string(), m, key), std::nullopt);
  // The hash still fits the package here. Only the version differs, and it is part of the signed
  // text, so the old signature must not carry over.
  UpdateManifest relabelled = m;
  relabelled.version = "3.1";
  EXPECT_NE(VerifyUpdatePackage(package.string(), relabelled, key), std::nullopt);
  // Another key's build refuses it.
  ASSERT_EQ(p.Cmd({"keygen", "--key", (p.dir.path() / "other.key").string()}), 0);
  EXPECT_NE(VerifyUpdatePackage(package.string(), m, p.out.str().substr(0, 64)), std::nullopt);
}

TEST(PublishTool, RefusesWhatItCannotSign) {
  Publisher p;
  ASSERT_EQ(p.Cmd({"keygen", "--key", p.key().string()}), 0);
  fs::path package = p.dir.path() / "pkg.apk";
  std::ofstream(package) << "bytes";
  fs::path notAKey = p.dir.path() / "short.key";
  std::ofstream(notAKey) << "short";
  const std::string k = p.key().string(), pkg = package.string();
  // The first case puts a newline in the version, which would add a line to the line-based signed
  // text. The others cover a missing or unusable package or key, absent options, an unknown
  // command and no command at all.
  const std::vector<std::vector<std::string>> cases = {
      {"sign", "--key", k, "--version", "1.0\nforged", "--package", pkg},
      {"sign", "--key", k, "--version", "1.0", "--package", (p.dir.path() / "missing.apk").string()},
      {"sign", "--key", k, "--version", "1.0", "--package", p.dir.path().string()},
      {"sign", "--key", notAKey.string(), "--version", "1.0", "--package", pkg},
      {"sign", "--key", (p.dir.path() / "none.key").string(), "--version", "1.0", "--package", pkg},
      {"sign", "--key", k, "--package", pkg},
      {"sign", "--version", "1.0", "--package", pkg},
      {"keygen"},
      {"unknown", "--key", k},
      {},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.empty() ? "(none)" : args.back());
    EXPECT_NE(p.Cmd(args), 0);
    EXPECT_FALSE(p.err.str().empty());
  }
  // One check after the loop is enough for the cases that name pkg: none may leave a signature
  // behind.
  EXPECT_FALSE(fs::exists(pkg + ".sig"));
  EXPECT_EQ(p.Cmd({"--help"}), 0);
  EXPECT_NE(p.out.str().find("khela-publish sign"), std::string::npos);
}

}  // namespace
}  // namespace khela::publish
