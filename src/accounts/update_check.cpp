/*
 * Decides whether a published update is newer and whether its downloaded package is the one the
 * publisher signed. ParseUpdateManifest admits only well-formed manifests, and CompareVersions
 * orders their versions. VerifyUpdatePackage then links key to file in two steps: the signature
 * covers the version and digest, and the digest covers the file's bytes.
 */
#include "accounts/update_check.h"

#include <sodium.h>

#include <array>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/wire/updates.h"

namespace khela {
namespace {

// Upper-case digits are refused because the manifest's digest is later compared as text with the
// lower-case output of Sha256OfFile.
bool IsHex(const std::string& s, size_t length) {
  if (s.size() != length) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::vector<unsigned char> FromHex(const std::string& hex) {
  std::vector<unsigned char> out(hex.size() / 2);
  size_t len = 0;
  // Bad digits or an odd length give an empty vector, which then fails the caller's length test.
  if (sodium_hex2bin(out.data(), out.size(), hex.data(), hex.size(), nullptr, &len, nullptr) != 0 || len != out.size())
    return {};
  return out;
}

}  // namespace

std::optional<UpdateManifest> ParseUpdateManifest(std::string_view json) {
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (!doc.is_object()) return std::nullopt;
  UpdateManifest m;
  for (auto [name, into] : {std::pair{wire::updates::kVersion, &m.version}, std::pair{wire::updates::kPackage, &m.package},
                            std::pair{wire::updates::kSha256, &m.sha256}, std::pair{wire::updates::kSignature, &m.signature}}) {
    auto it = doc.find(name);
    // All four members are required, and one that is missing or not a string rejects the manifest.
    if (it == doc.end() || !it->is_string()) return std::nullopt;
    *into = it->get<std::string>();
  }
  if (m.version.empty() || m.package.empty() || !IsHex(m.sha256, 64) || !IsHex(m.signature, 128)) return std::nullopt;
  return m;
}

namespace {
// The dotted whole numbers of a version, or nullopt ("", "1..2", "1.x", a part too long).
std::optional<std::vector<unsigned long>> VersionParts(std::string_view v) {
  std::vector<unsigned long> parts;
  if (v.empty() || v.size() > 64) return std::nullopt;
  size_t start = 0;
  while (true) {
    size_t dot = v.find('.', start);
    std::string_view part = v.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Nine digits at most keep a part to 999999999, which fits a 32-bit unsigned long, so the sum
    // below cannot overflow.
    if (part.empty() || part.size() > 9) return std::nullopt;
    unsigned long n = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + static_cast<unsigned long>(c - '0');
    }
    parts.push_back(n);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  while (parts.size() > 1 && parts.back() == 0) parts.pop_back();
  return parts;
}
}  // namespace

std::optional<int> CompareVersions(std::string_view a, std::string_view b) {
  auto pa = VersionParts(a), pb = VersionParts(b);
  if (!pa || !pb) return std::nullopt;
  // Parts compare as numbers from the left: {2, 10} is above {2, 9}, though "2.10" sorts below
  // "2.9" as text. Trailing zero parts are already dropped, so "2.9.0" equals "2.9".
  if (*pa == *pb) return 0;
  return *pa < *pb ? -1 : 1;
}

// The package address is not part of the signed text, so a package can move to another address
// without a new signature.
std::string UpdateSignedText(const UpdateManifest& manifest) {
  return wire::updates::SignedText(manifest.version, manifest.sha256);
}

std::optional<std::string> Sha256OfFile(const std::string& path) {
  // A repeated call returns 1, so only a negative result is a failure.
  if (sodium_init() < 0) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  std::vector<char> chunk(64 * 1024);
  // The last read usually comes up short and sets the fail bit, yet its bytes still count, so
  // gcount is used before the loop tests the stream. A file of 150000 bytes is hashed as 65536,
  // 65536 and 18928.
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    std::streamsize got = in.gcount();
    if (got > 0) crypto_hash_sha256_update(&state, reinterpret_cast<unsigned char*>(chunk.data()), static_cast<unsigned long long>(got));
  }
  // Reaching the end sets the eof and fail bits too; only the bad bit marks a real read error.
  if (in.bad()) return std::nullopt;
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256_final(&state, digest.data());
  // sodium_bin2hex also writes a closing zero byte, so the buffer holds 65 characters and is cut
  // back to 64.
  std::string hex(digest.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  hex.pop_back();
  return hex;
}

std::optional<std::string> VerifyUpdatePackage(const std::string& path, const UpdateManifest& manifest,
                                               const std::string& publicKeyHex) {
  if (sodium_init() < 0) return "the check could not start";
  std::vector<unsigned char> key = FromHex(publicKeyHex);
  if (key.size() != crypto_sign_PUBLICKEYBYTES) return "no valid publisher key is configured";
  std::vector<unsigned char> signature = FromHex(manifest.signature);
  if (signature.size() != crypto_sign_BYTES) return "the update has no valid signature";
  std::string text = UpdateSignedText(manifest);
  // The signature is checked before the file is read, since the manifest's digest proves nothing
  // until the publisher's key has confirmed it.
  if (crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                  key.data()) != 0)
    return "the update is not signed by the publisher";
  auto digest = Sha256OfFile(path);
  if (!digest) return "the package could not be read";
  if (*digest != manifest.sha256) return "the package is damaged (its digest does not match)";
  return std::nullopt;
}

}  // namespace khela
