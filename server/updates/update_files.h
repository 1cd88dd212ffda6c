#pragma once
// Small file and text helpers shared by the server's update store and the publisher's
// tool (khela-publish), so both read and write update files the same way.
#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

namespace khela::updates {

// A character of a version or a served file name: letters, digits, '.', '_', '-', '+'.
bool IsNameChar(char c);

// A version a manifest may carry: 1 to 64 letters, digits, '.', '_', '-' or '+'.
bool IsValidVersion(std::string_view version);

// The checks signing and publishing make before anything else: the crypto library
// starts, the version is valid and the package is a file. 0 when they hold; otherwise
// the exit code (1 the library, 2 a bad argument) with the reason written to `err`.
int CheckPackageArguments(const std::string& version, const std::filesystem::path& package, std::ostream& err);

// Lower-case hex of `size` bytes.
std::string Hex(const unsigned char* data, std::size_t size);

// "what: <the text of errno>".
std::string SystemError(const std::string& what);

// Writes all of `size` bytes; false with errno set on failure.
bool WriteAll(int fd, const void* data, std::size_t size);

}  // namespace khela::updates
