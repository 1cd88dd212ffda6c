#pragma once
// Settings: the app's stored settings (the server address, the update address, the
// publisher's public key, sound on/off, the language), a small store of its own next to
// the save file. Sign-out clears it with ClearForSignOut, which keeps the device's own
// choices (the language). One per engine: engine.Get<Settings>(). Writes behave as
// KeyValueStore describes.
#include <string>

#include "platform/storage/key_value_store.h"

namespace khela {

class Engine;

class Settings : public KeyValueStore {
 public:
  static constexpr const char* kFileName = "settings.json";
  // The language the app is shown in ("en", "bn").
  static constexpr const char* kLanguageKey = "language";
  // Marks of the money-request decisions this device has shown (no id or amount in
  // them): kept through sign-out, so a decision is shown once per device.
  static constexpr const char* kShownRequestResultsKey = "shownRequestResults";

  // Forgets every key but the ones the device keeps for whoever signs in next (the
  // language, the shown decisions' marks).
  void ClearForSignOut();

  explicit Settings(Engine& engine);
  explicit Settings(const std::string& dataDir);
};

}  // namespace khela
