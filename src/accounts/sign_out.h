#pragma once
// Sign-out and the balance listeners it ends.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/cloud_database.h"

namespace khela {

class Engine;

// The balance listeners registered by the main menu, kept per engine so sign-out can
// end them: the next player on the device must not see the last one's balance.
struct BalanceListeners {
  explicit BalanceListeners(Engine&) {}
  struct Entry {
    CloudDatabase* db;
    ValueListenerId id;
  };
  std::vector<Entry> entries;
  void Add(CloudDatabase* db, ValueListenerId id) { entries.push_back({db, id}); }
  void RemoveAll();
};

// In this order: deletes the stored settings and every save-store key, destroys the
// shell ("CanvasAll"), ends the balance listeners, clears and hides the balance
// display, deletes the local picture file,
// signs out of the sign-in service and loads scene 0. Each step runs regardless of the
// others.
void SignOutPlayer(Engine& engine);

}  // namespace khela
