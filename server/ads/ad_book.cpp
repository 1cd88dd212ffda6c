/*
 * Moves the ad records between typed structs and JSON nodes inside the caller's wallet
 * transaction, so they change together with the coins. Loading forgives missing or mistyped fields
 * by using defaults; nothing is kept in memory between calls.
 */
#include "server/ads/ad_book.h"

#include "server/wallet/wallet.h"

namespace khela::ads {
namespace {

// A fraction or a number stored as text is not an integer here and gives the fallback.
std::int64_t IntOr(const nlohmann::json& j, const char* key, std::int64_t fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
}

std::string TextOr(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void PlayerBook::RollTo(std::int64_t today) {
  // Only a later day clears the count: 50 paid on day 20000 becomes 0 on day 20001. A clock that
  // steps back keeps both fields, so the cap is not reopened.
  if (today > day) {
    day = today;
    paidToday = 0;
  }
}

std::string PlayerPath(const std::string& player) { return "Admin/Ads/Players/" + player; }
std::string ViewPath(const std::string& view) { return "Admin/Ads/Views/" + view; }

PlayerBook LoadPlayer(WalletTxn& txn, const std::string& player) {
  PlayerBook b;
  auto stored = txn.Get(PlayerPath(player));
  // A new player gets the defaults. freeSpinDay is then -1, which equals no day since 1970, so the
  // free spin is available.
  if (!stored || !stored->is_object()) return b;
  b.day = IntOr(*stored, "day", 0);
  b.paidToday = IntOr(*stored, "paidToday", 0);
  b.freeSpinDay = IntOr(*stored, "freeSpinDay", -1);
  b.spinCredits = IntOr(*stored, "spinCredits", 0);
  b.open = TextOr(*stored, "open");
  b.last = TextOr(*stored, "last");
  return b;
}

void StorePlayer(WalletTxn& txn, const std::string& player, const PlayerBook& b) {
  nlohmann::json j = {{"day", b.day}, {"paidToday", b.paidToday}, {"freeSpinDay", b.freeSpinDay},
                      {"spinCredits", b.spinCredits}};
  if (!b.open.empty()) j["open"] = b.open;
  if (!b.last.empty()) j["last"] = b.last;
  txn.Set(PlayerPath(player), j);
}

bool LoadView(WalletTxn& txn, const std::string& view, ViewRecord& out) {
  auto stored = txn.Get(ViewPath(view));
  // On false, out is left untouched, so callers must not read it.
  if (!stored || !stored->is_object()) return false;
  out.player = TextOr(*stored, "player");
  out.unit = TextOr(*stored, "unit");
  out.started = IntOr(*stored, "started", 0);
  out.earliest = IntOr(*stored, "earliest", 0);
  out.state = TextOr(*stored, "state");
  return true;
}

void StoreView(WalletTxn& txn, const std::string& view, const ViewRecord& r) {
  txn.Set(ViewPath(view), {{"player", r.player},
                           {"unit", r.unit},
                           {"started", r.started},
                           {"earliest", r.earliest},
                           {"state", r.state}});
}

void ForgetView(WalletTxn& txn, const std::string& view) {
  // An empty id means there is no view, and its path would end at Admin/Ads/Views/ without naming
  // one. After the null is written, LoadView finds no object and reports no such view.
  if (!view.empty()) txn.Set(ViewPath(view), nullptr);
}

}  // namespace khela::ads
