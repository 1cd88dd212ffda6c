#include "platform/client/request_key.h"

#include <random>

namespace khela {

std::string NewRequestKey() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device source;
  std::string key;
  key.reserve(32);
  for (int word = 0; word < 4; ++word) {
    unsigned bits = source();
    for (int i = 0; i < 8; ++i, bits >>= 4) key += kHex[bits & 0xF];
  }
  return key;
}

}  // namespace khela
