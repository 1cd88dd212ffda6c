/*
 * Stores each player's request keys with their answers, filed under numbered periods one keep time
 * long, next to a small record of how many keys the current and previous periods hold. Find only
 * reads; Keep first rolls the counts forward, which deletes the periods that fell out, then checks
 * the limit and writes key and counts. ForgetExpired does the same rolling for players who send
 * nothing. Callers run Find before Keep in one transaction, because Keep overwrites a key of the
 * current period without asking.
 */
#include "server/wallet/request_keys.h"

#include "server/base/op_error.h"
#include "server/db/database.h"

namespace khela::request_keys {

namespace {

using nlohmann::json;

constexpr const char* kKeys = "Admin/RequestKeys";
constexpr const char* kCounts = "Admin/RequestKeyCounts";

// keep_ms must not be zero. With a keep time of 1000, times 5000 to 5999 fall in period 5.
std::int64_t PeriodOf(std::int64_t now_ms, const Rules& rules) { return now_ms / rules.keep_ms; }

DbPath KeyPath(std::string_view player, std::int64_t period, std::string_view key) {
  return DbPath::Parse(std::string(kKeys) + "/" + std::string(player) + "/" + std::to_string(period) + "/" +
                       std::string(key));
}
DbPath PeriodPath(std::string_view player, std::int64_t period) {
  return DbPath::Parse(std::string(kKeys) + "/" + std::string(player) + "/" + std::to_string(period));
}
DbPath CountPath(std::string_view player) { return DbPath::Parse(std::string(kCounts) + "/" + std::string(player)); }

// A player's keys by period: how many in `period` and in the one before it.
struct Counts {
  std::int64_t period = 0;
  std::int64_t now = 0;
  std::int64_t before = 0;
};

Counts ReadCounts(const json& v) {
  if (!v.is_object()) return {};
  return {v.value("period", std::int64_t{0}), v.value("now", std::int64_t{0}), v.value("before", std::int64_t{0})};
}

// Moves a player's counts on to `current`, removing the periods that fell out.
Counts Roll(DbTxn& txn, std::string_view player, Counts c, std::int64_t current) {
  if (c.period == current) return c;
  // The period before the recorded one is out in both cases below. Counts {5, 3, 2} become {6, 0,
  // 3} when current is 6, dropping period 4; when current is 8, periods 4 and 5 both go and the
  // counts are {8, 0, 0}.
  txn.Put(PeriodPath(player, c.period - 1), nullptr);
  if (c.period == current - 1) return {current, 0, c.now};
  txn.Put(PeriodPath(player, c.period), nullptr);
  return {current, 0, 0};
}

void WriteCounts(DbTxn& txn, std::string_view player, const Counts& c) {
  if (c.now == 0 && c.before == 0) txn.Put(CountPath(player), nullptr);
  else txn.Put(CountPath(player), json{{"period", c.period}, {"now", c.now}, {"before", c.before}});
}

}  // namespace

std::string CheckKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxKeyBytes)
    return "requestKey must be 1 to " + std::to_string(kMaxKeyBytes) + " characters";
  for (char c : key)
    if (c < 0x21 || c > 0x7E || c == '/') return "requestKey must be printable ASCII without spaces or \"/\"";
  if (key == "." || key == "..") return "requestKey must not be \".\" or \"..\"";
  return {};
}

std::optional<Kept> Find(DbTxn& txn, std::string_view player, std::string_view key, std::int64_t now_ms,
                         const Rules& rules) {
  const std::int64_t current = PeriodOf(now_ms, rules);
  for (std::int64_t period : {current, current - 1}) {
    auto v = txn.Get(KeyPath(player, period, key));
    if (!v || !v->is_object()) continue;
    // The period lookup alone would keep keys too long: with a keep time of 1000, a key of time
    // 5100 stays in reach until 6999, but from 6101 on this check passes over it.
    if (v->value("time", std::int64_t{0}) < now_ms - rules.keep_ms) continue;
    json answer = json::parse(v->value("answer", std::string("null")), nullptr, false);
    return Kept{v->value("op", std::string()), answer.is_discarded() ? json() : answer};
  }
  return std::nullopt;
}

void Keep(DbTxn& txn, std::string_view player, std::string_view key, std::string_view op, const json& answer,
          std::int64_t now_ms, const Rules& rules) {
  const std::int64_t current = PeriodOf(now_ms, rules);
  auto stored = txn.Get(CountPath(player));
  Counts c = Roll(txn, player, ReadCounts(stored ? *stored : json()), current);
  if (c.now + c.before >= rules.per_player)
    throw OpError(op_code::kTooLarge, "Too many request keys: at most " + std::to_string(rules.per_player) +
                                          " are kept per player; try again later");
  // A key of this period that Find passed over (out of time) is written over.
  const DbPath path = KeyPath(player, current, key);
  // Counted only when the path was empty, so writing over a key does not use up a second place
  // under the limit.
  if (!txn.Get(path)) ++c.now;
  txn.Put(path, json{{"op", op}, {"answer", answer.dump()}, {"time", now_ms}});
  WriteCounts(txn, player, c);
}

void ForgetExpired(DbTxn& txn, std::int64_t now_ms, const Rules& rules) {
  auto all = txn.Get(DbPath::Parse(kCounts));
  if (!all || !all->is_object()) return;
  const std::int64_t current = PeriodOf(now_ms, rules);
  for (const auto& [player, counts] : all->items()) {
    Counts before = ReadCounts(counts);
    Counts after = Roll(txn, player, before, current);
    if (after.period != before.period) WriteCounts(txn, player, after);
  }
}

}  // namespace khela::request_keys
