#include "server/wallet/paid_once.h"

#include <cstdint>

#include "server/db/sql.h"

namespace khela::paid_once {

void CreateTable(sqlite3* db) {
  ExecSql(db,
          "CREATE TABLE IF NOT EXISTS paid_once(kind TEXT NOT NULL, key TEXT NOT NULL, player TEXT NOT NULL,"
          " time_ms INTEGER NOT NULL, PRIMARY KEY(kind, key)) WITHOUT ROWID;");
}

std::optional<std::string> Holder(sqlite3* db, std::string_view kind, std::string_view key) {
  Query q(db, "SELECT player FROM paid_once WHERE kind = ?1 AND key = ?2");
  q.Bind(1, kind).Bind(2, key);
  if (!q.Step()) return std::nullopt;
  return q.Text(0);
}

bool Record(sqlite3* db, std::string_view kind, std::string_view key, std::string_view player,
            std::int64_t time_ms) {
  Query q(db, "INSERT OR IGNORE INTO paid_once(kind, key, player, time_ms) VALUES(?1, ?2, ?3, ?4)");
  q.Bind(1, kind).Bind(2, key).Bind(3, player).Bind(4, time_ms);
  q.Run();
  return ChangedRows(db) == 1;
}

std::string PairKey(std::string_view a, std::string_view b) {
  // Keys hold no control characters, so a newline cannot occur inside either id.
  if (b < a) std::swap(a, b);
  return std::string(a) + "\n" + std::string(b);
}

std::string PhoneDigits(std::string_view phone) {
  std::string out;
  for (char c : phone)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

bool LooksLikePhone(std::string_view text) {
  bool digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c != ' ' && c != '+' && c != '-' && c != '(' && c != ')') return false;
  }
  return digit;
}

void BackfillPhoneSignups(sqlite3* db, std::string_view reason) {
  Query q(db, "SELECT player, time_ms FROM ledger WHERE reason = ?1 ORDER BY seq");
  q.Bind(1, reason);
  while (q.Step()) {
    std::string player = q.Text(0);
    if (LooksLikePhone(player)) Record(db, kPhoneSignup, PhoneDigits(player), player, q.Int(1));
  }
}

void BackfillReferralPairs(sqlite3* db, std::string_view reason, std::string_view reference_prefix) {
  Query q(db, "SELECT player, reference, time_ms FROM ledger WHERE reason = ?1 ORDER BY seq");
  q.Bind(1, reason);
  while (q.Step()) {
    std::string player = q.Text(0), reference = q.Text(1);
    if (reference.rfind(reference_prefix, 0) != 0) continue;
    Record(db, kReferralPair, PairKey(player, reference.substr(reference_prefix.size())), player, q.Int(2));
  }
}

void BackfillReferences(sqlite3* db, std::string_view kind, std::string_view reason,
                        std::string_view reference_prefix, const std::function<std::string(std::string_view)>& key) {
  Query q(db, "SELECT player, reference, time_ms FROM ledger WHERE reason = ?1 ORDER BY seq");
  q.Bind(1, reason);
  while (q.Step()) {
    std::string player = q.Text(0), reference = q.Text(1);
    if (reference.rfind(reference_prefix, 0) != 0) continue;
    Record(db, kind, key(std::string_view(reference).substr(reference_prefix.size())), player, q.Int(2));
  }
}

}  // namespace khela::paid_once
