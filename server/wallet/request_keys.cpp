#include "server/wallet/request_keys.h"

#include "server/core/op.h"
#include "server/db/sql.h"

namespace khela::request_keys {

std::string CheckKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxKeyBytes)
    return "requestKey must be 1 to " + std::to_string(kMaxKeyBytes) + " characters";
  for (char c : key)
    if (c < 0x21 || c > 0x7E) return "requestKey must be printable ASCII without spaces";
  return {};
}

void CreateTable(sqlite3* db) {
  ExecSql(db,
          "CREATE TABLE IF NOT EXISTS request_keys(player TEXT NOT NULL, key TEXT NOT NULL, op TEXT NOT NULL,"
          " answer TEXT NOT NULL, time_ms INTEGER NOT NULL, PRIMARY KEY(player, key)) WITHOUT ROWID;"
          "CREATE INDEX IF NOT EXISTS request_keys_age ON request_keys(player, time_ms);");
}

std::optional<Kept> Find(sqlite3* db, std::string_view player, std::string_view key, std::int64_t now_ms,
                         const Rules& rules) {
  Query q(db, "SELECT op, answer FROM request_keys WHERE player = ?1 AND key = ?2 AND time_ms >= ?3");
  q.Bind(1, player).Bind(2, key).Bind(3, now_ms - rules.keep_ms);
  if (!q.Step()) return std::nullopt;
  return Kept{q.Text(0), nlohmann::json::parse(q.Text(1))};
}

void Keep(sqlite3* db, std::string_view player, std::string_view key, std::string_view op,
          const nlohmann::json& answer, std::int64_t now_ms, const Rules& rules) {
  const std::int64_t oldest = now_ms - rules.keep_ms;
  {
    Query forget(db, "DELETE FROM request_keys WHERE player = ?1 AND time_ms < ?2");
    forget.Bind(1, player).Bind(2, oldest);
    forget.Run();
  }
  {
    Query count(db, "SELECT COUNT(*) FROM request_keys WHERE player = ?1");
    count.Bind(1, player);
    count.Step();
    if (count.Int(0) >= rules.per_player)
      throw OpError(op_code::kTooLarge, "Too many request keys: at most " + std::to_string(rules.per_player) +
                                            " are kept per player; try again later");
  }
  // An expired row of this key was forgotten above, so the key is free here.
  Query ins(db, "INSERT INTO request_keys(player, key, op, answer, time_ms) VALUES(?1, ?2, ?3, ?4, ?5)");
  ins.Bind(1, player).Bind(2, key).Bind(3, op).Bind(4, answer.dump()).Bind(5, now_ms);
  ins.Run();
}

void ForgetExpired(sqlite3* db, std::int64_t now_ms, const Rules& rules) {
  Query forget(db, "DELETE FROM request_keys WHERE time_ms < ?1");
  forget.Bind(1, now_ms - rules.keep_ms);
  forget.Run();
}

}  // namespace khela::request_keys
