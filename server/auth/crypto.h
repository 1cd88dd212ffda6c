#pragma once
// Random ids, tokens and codes, token hashing and constant-time comparison
// (libsodium). The server keeps only hashes of session tokens, reset tokens and
// one-time codes.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace khela {

class SecureRandom {
 public:
  // seed 0: the OS's secure source. Otherwise a deterministic stream (tests only).
  explicit SecureRandom(std::uint64_t seed = 0);
  void Fill(void* out, std::size_t n);
  std::string Hex(std::size_t bytes);     // 2 * bytes hex characters
  std::string Alnum(std::size_t chars);   // [A-Za-z0-9], at least one letter
  std::string Digits(std::size_t chars);  // uniform decimal digits
  std::uint32_t Uniform(std::uint32_t bound);

 private:
  std::uint64_t seed_;
  std::uint64_t counter_ = 0;
  std::mutex mu_;
};

// Keyless BLAKE2b hash of a secret, as hex: what the tables store.
std::string HashSecret(std::string_view secret);
// Compares two texts in time that depends on neither's contents (both are hashed
// first, so unequal lengths leak nothing either).
bool ConstantTimeEquals(std::string_view a, std::string_view b);

// Argon2id password hashes.
std::string HashPassword(std::string_view password, bool minimum_cost);
bool VerifyPassword(std::string_view password, const std::string& hash);

std::string Base64Encode(std::string_view bytes);
// Throws std::invalid_argument on bad input.
std::string Base64Decode(std::string_view text);

}  // namespace khela
