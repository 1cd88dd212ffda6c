#pragma once
// The update manifest and the check a downloaded package must pass before it is opened:
// its SHA-256 digest matches the manifest's, and the publisher's Ed25519 key signed the
// manifest's version and digest. The signed text is "khela-update\n" + version + "\n"
// + the digest in lower-case hex + "\n".
#include <optional>
#include <string>
#include <string_view>

namespace khela {

struct UpdateManifest {
  std::string version;
  std::string package;    // the package's address
  std::string sha256;     // 64 lower-case hex digits
  std::string signature;  // 128 hex digits: the detached Ed25519 signature
};

// nullopt when the text is not a manifest with the four members in their forms.
std::optional<UpdateManifest> ParseUpdateManifest(std::string_view json);
std::string UpdateSignedText(const UpdateManifest& manifest);

// The failure, or nullopt when the file at `path` passes. `publicKeyHex` is the
// publisher's 32-byte key in hex.
std::optional<std::string> VerifyUpdatePackage(const std::string& path, const UpdateManifest& manifest,
                                               const std::string& publicKeyHex);

// Orders two versions of dotted whole numbers ("2.10.0" after "2.9"; a missing part
// counts as 0): negative when `a` is older, 0 when equal, positive when newer. nullopt
// when either is not of that form.
std::optional<int> CompareVersions(std::string_view a, std::string_view b);

// SHA-256 of a file in lower-case hex; nullopt when it cannot be read.
std::optional<std::string> Sha256OfFile(const std::string& path);

}  // namespace khela
