#pragma once
// The publisher's side of app updates, run where the publisher keeps the secret key,
// never on the server:
//   keygen --key FILE        makes a key pair: the secret key into FILE (mode 0600,
//                            never replaced, never printed), the public key printed as
//                            64 hex digits, the text a build trusts (-DKHELA_UPDATE_KEY)
//   sign --key FILE --version V --package PKG [--signature OUT]
//                            signs the package's version and SHA-256 and writes the
//                            signature file (default PKG.sig) that the server's
//                            `admin publish-update --signature` takes
// The signed text is "khela-update\n" + version + "\n" + the package's SHA-256 in
// lower-case hex + "\n"; the signature file is JSON {"version", "sha256", "signature"}.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace khela::publish {

int Keygen(const std::filesystem::path& key_file, std::ostream& out, std::ostream& err);
int Sign(const std::filesystem::path& key_file, const std::string& version, const std::filesystem::path& package,
         const std::filesystem::path& signature_file, std::ostream& out, std::ostream& err);

// The command line after the program's name; returns the exit status.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace khela::publish
