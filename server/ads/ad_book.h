#pragma once
// The ad service's records, kept under Admin/Ads where no client reads or writes:
//   Admin/Ads/Players/{player}: {"day", "paidToday", "freeSpinDay", "spinCredits",
//                                "open" (the view being watched), "last" (the last closed view)}
//   Admin/Ads/Views/{view}:     {"player", "unit", "started", "earliest", "state"}
// A player holds at most two view nodes (the open one and the last closed one): a new
// show forgets the older ones, so the records stay bounded however often a client asks.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace khela {
class WalletTxn;
}

namespace khela::ads {

inline constexpr std::int64_t kDayMs = 86400000;

// The UTC day number (days since 1970-01-01) of a time in milliseconds.
inline std::int64_t UtcDay(std::int64_t ms) { return ms >= 0 ? ms / kDayMs : (ms - kDayMs + 1) / kDayMs; }

struct PlayerBook {
  std::int64_t day = 0;          // the UTC day paidToday counts
  std::int64_t paidToday = 0;    // rewarded views paid on that day
  std::int64_t freeSpinDay = -1; // the UTC day whose free spin was used
  std::int64_t spinCredits = 0;  // spins earned by completed rewarded views
  std::string open;              // the view being watched ("" none)
  std::string last;              // the last closed view ("" none)

  // Starts a new day's count when `today` is later than `day`.
  void RollTo(std::int64_t today);
  bool FreeSpinLeft(std::int64_t today) const { return freeSpinDay != today; }
  std::int64_t SpinsLeft(std::int64_t today) const { return (FreeSpinLeft(today) ? 1 : 0) + spinCredits; }
};

struct ViewRecord {
  std::string player;
  std::string unit;
  std::int64_t started = 0;
  std::int64_t earliest = 0;
  std::string state;  // "open", "paid", "skipped"
};

std::string PlayerPath(const std::string& player);
std::string ViewPath(const std::string& view);

PlayerBook LoadPlayer(WalletTxn& txn, const std::string& player);
void StorePlayer(WalletTxn& txn, const std::string& player, const PlayerBook& book);
// false when there is no such view.
bool LoadView(WalletTxn& txn, const std::string& view, ViewRecord& out);
void StoreView(WalletTxn& txn, const std::string& view, const ViewRecord& record);
void ForgetView(WalletTxn& txn, const std::string& view);

}  // namespace khela::ads
