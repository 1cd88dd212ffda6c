#pragma once
// The publisher's update key this build trusts (32-byte Ed25519 key, 64 lower-case hex
// digits): the one built in (`-DKHELA_UPDATE_KEY=HEX` when the build is configured),
// replaced for one run by `khela --update-key`. It belongs to the build, one per
// engine (engine.Get<UpdateKey>()), never to the player's settings, so signing out
// keeps it. Empty: no key, and the update window downloads and opens nothing.
#include <string>

namespace khela {

class Engine;

struct UpdateKey {
  explicit UpdateKey(Engine&) : hex(BuiltIn()) {}
  std::string hex;

  // The key configured into this build; empty when none was.
  static std::string BuiltIn();
};

}  // namespace khela
