#pragma once
// App updates as khela-server, the client and khela-publish share them: where the
// server serves them, the manifest's and the signature file's members, and the text the
// publisher signs.
#include <string>

namespace khela::wire::updates {

// --- where they are served: GET {server}/updates/{name} ---
inline constexpr const char* kFolder = "updates";
inline constexpr const char* kManifestName = "manifest.json";
inline constexpr const char* kRoutePrefix = "/updates/";
inline constexpr const char* kManifestPath = "/updates/manifest.json";

// --- members: the manifest has all four, the signature file all but package ---
inline constexpr const char* kVersion = "version";
inline constexpr const char* kPackage = "package";  // the package's file name (the served manifest: its address)
inline constexpr const char* kSha256 = "sha256";    // the package's SHA-256, lower-case hex
inline constexpr const char* kSignature = "signature";

// What the publisher signs for a package of `version` whose SHA-256 is `sha256`.
inline std::string SignedText(const std::string& version, const std::string& sha256) {
  return "khela-update\n" + version + "\n" + sha256 + "\n";
}

}  // namespace khela::wire::updates
