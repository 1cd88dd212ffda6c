/*
 * Wraps libsodium for random values, one-way hashes and base64. Hex, Uniform and, through Uniform,
 * Alnum and Digits draw their bytes from Fill, so the seed given to the constructor decides
 * whether all of them are unpredictable or repeatable. HashSecret gives the same output for the
 * same input and so can serve as a lookup key, while HashPassword salts each result and needs
 * VerifyPassword to check it.
 */
#include "server/auth/crypto.h"

#include <sodium.h>

#include <cstring>
#include <stdexcept>

namespace khela {

namespace {
struct SodiumInit {
  SodiumInit() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
  }
};
// The function-local static runs sodium_init once, even with several threads arriving together; if
// it throws, the next call tries again.
void EnsureSodium() { static SodiumInit init; }
}  // namespace

SecureRandom::SecureRandom(std::uint64_t seed) : seed_(seed) { EnsureSodium(); }

void SecureRandom::Fill(void* out, std::size_t n) {
  if (seed_ == 0) {
    randombytes_buf(out, n);
    return;
  }
  // The key is the seed, then the call counter, then zeros. A new counter value for each call
  // keeps two calls from returning the same bytes, and the lock keeps threads from sharing one.
  std::lock_guard lock(mu_);
  unsigned char key[randombytes_SEEDBYTES] = {};
  std::memcpy(key, &seed_, sizeof seed_);
  std::uint64_t c = ++counter_;
  std::memcpy(key + sizeof seed_, &c, sizeof c);
  randombytes_buf_deterministic(out, n, key);
}

std::uint32_t SecureRandom::Uniform(std::uint32_t bound) {
  if (bound < 2) return 0;
  // Rejection sampling keeps every value equally likely.
  std::uint32_t limit = static_cast<std::uint32_t>(-bound) % bound;
  while (true) {
    std::uint32_t r;
    Fill(&r, sizeof r);
    // limit is 2^32 mod bound. For bound 10 it is 6, so draws 0 to 5 are rejected and the
    // 4294967290 left divide evenly among ten results.
    if (r >= limit) return r % bound;
  }
}

std::string SecureRandom::Hex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  Fill(raw.data(), bytes);
  // One extra byte for the NUL that sodium_bin2hex writes, dropped again below.
  std::string out(bytes * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), reinterpret_cast<const unsigned char*>(raw.data()), bytes);
  out.pop_back();
  return out;
}

std::string SecureRandom::Alnum(std::size_t chars) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // A string without a letter is redrawn whole, which favours no position. chars must be at least
  // 1, or the loop never ends.
  while (true) {
    std::string out;
    bool letter = false;
    for (std::size_t i = 0; i < chars; ++i) {
      std::uint32_t k = Uniform(62);
      letter |= k < 52;
      out += kChars[k];
    }
    if (letter) return out;
  }
}

std::string SecureRandom::Digits(std::size_t chars) {
  std::string out;
  for (std::size_t i = 0; i < chars; ++i) out += static_cast<char>('0' + Uniform(10));
  return out;
}

std::string HashSecret(std::string_view secret) {
  EnsureSodium();
  unsigned char h[crypto_generichash_BYTES];
  crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                     nullptr, 0);
  char hex[sizeof h * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, h, sizeof h);
  return hex;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  EnsureSodium();
  unsigned char ha[crypto_generichash_BYTES], hb[crypto_generichash_BYTES];
  crypto_generichash(ha, sizeof ha, reinterpret_cast<const unsigned char*>(a.data()), a.size(), nullptr, 0);
  crypto_generichash(hb, sizeof hb, reinterpret_cast<const unsigned char*>(b.data()), b.size(), nullptr, 0);
  return sodium_memcmp(ha, hb, sizeof ha) == 0;
}

std::string HashPassword(std::string_view password, bool minimum_cost) {
  EnsureSodium();
  char out[crypto_pwhash_STRBYTES];
  unsigned long long ops = minimum_cost ? crypto_pwhash_argon2id_OPSLIMIT_MIN : crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE;
  std::size_t mem = minimum_cost ? crypto_pwhash_argon2id_MEMLIMIT_MIN : crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE;
  // The result text holds the salt and both cost limits, so VerifyPassword needs no cost argument
  // and accepts hashes made at either cost.
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  return out;
}

bool VerifyPassword(std::string_view password, const std::string& hash) {
  EnsureSodium();
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string Base64Encode(std::string_view bytes) {
  EnsureSodium();
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

std::string Base64Decode(std::string_view text) {
  EnsureSodium();
  // Room for the decoded bytes, cut to size at the end: 8 characters ending in "==" reserve 9
  // bytes and keep 4.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        nullptr, &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    throw std::invalid_argument("invalid base64");
  out.resize(len);
  return out;
}

}  // namespace khela
