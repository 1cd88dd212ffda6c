#pragma once
// The key a money request carries, so that the server answers a repeat of it (sent
// again after its answer was lost with the link) as it answered the first. One key
// is made per user action; keys must not repeat across runs of the app, so they
// come from the system's random source rather than from anything seeded.
#include <string>

namespace khela {

// 32 lowercase hex digits (128 random bits).
std::string NewRequestKey();

}  // namespace khela
