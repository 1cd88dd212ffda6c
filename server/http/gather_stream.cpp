/*
 * Builds the header bytes that precede a text message, using the shortest of three length forms.
 */
#include "server/http/gather_stream.h"

namespace khela {

std::size_t WebSocketTextHeader(std::size_t size, unsigned char out[10]) {
  out[0] = 0x81;  // final fragment, text
  if (size < 126) {
    out[1] = static_cast<unsigned char>(size);
    return 2;
  }
  if (size <= 0xFFFF) {
    out[1] = 126;
    // High byte first: a size of 300 gives 1, then 44.
    out[2] = static_cast<unsigned char>(size >> 8);
    out[3] = static_cast<unsigned char>(size);
    return 4;
  }
  out[1] = 127;
  for (int i = 0; i < 8; ++i) out[2 + i] = static_cast<unsigned char>(static_cast<std::uint64_t>(size) >> (56 - 8 * i));
  return 10;
}

}  // namespace khela
