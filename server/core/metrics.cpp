/*
 * Counts handled operations and prints the counts as Prometheus text. Record raises atomic
 * counters without a lock and takes mu_ just to count an error code, while For, Render, OpsTotal
 * and AddSource hold mu_ throughout. Render also calls the added sources with mu_ held, and the
 * mutex is not recursive, so a source must not call back into those methods.
 */
#include "server/core/metrics.h"

#include <cstdio>
#include <sstream>

#include "platform/log/log.h"

namespace khela {

// The map compares a string_view directly with its keys, so looking up a known name builds no
// string.
Metrics::Op& Metrics::For(std::string_view op) {
  std::lock_guard lock(mu_);
  auto it = ops_.find(op);
  if (it == ops_.end()) {
    it = ops_.emplace(std::string(op), std::make_unique<Op>()).first;
    it->second->name = std::string(op);
  }
  return *it->second;
}

void Metrics::Record(Op& op, int error_code, double seconds) {
  op.total.fetch_add(1, std::memory_order_relaxed);
  if (error_code != 0) {
    std::lock_guard lock(mu_);
    ++errors_[error_code];
  }
  // Buckets are cumulative, as the histogram format wants: 0.003 s raises the seven buckets from
  // 0.005 up to 1.0, and 2 s raises none, so it shows only in +Inf, the count and the sum.
  for (std::size_t i = 0; i < kBuckets.size(); ++i)
    if (seconds <= kBuckets[i]) bucket_counts_[i].fetch_add(1, std::memory_order_relaxed);
  count_.fetch_add(1, std::memory_order_relaxed);
  sum_ns_.fetch_add(static_cast<std::uint64_t>(seconds * 1e9), std::memory_order_relaxed);
  if (log_outcomes_.load(std::memory_order_relaxed)) {
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.3f", seconds * 1000);
    Log::Debug("op " + op.name + ": code " + std::to_string(error_code) + " in " + ms + " ms");
  }
}

void Metrics::AddSource(std::function<std::string()> source) {
  std::lock_guard lock(mu_);
  sources_.push_back(std::move(source));
}

// A name without a counter reads as 0 and, unlike with For, gets none by being asked for.
std::uint64_t Metrics::OpsTotal(const std::string& op) const {
  std::lock_guard lock(mu_);
  auto it = ops_.find(op);
  return it == ops_.end() ? 0 : it->second->total.load();
}

std::string Metrics::Render() const {
  std::lock_guard lock(mu_);
  std::ostringstream out;
  out << "# HELP khela_connections Open WebSocket and in-process connections.\n"
      << "# TYPE khela_connections gauge\n"
      << "khela_connections " << connections_.load() << "\n"
      << "# HELP khela_ops_total Operations handled, by op.\n"
      << "# TYPE khela_ops_total counter\n";
  for (const auto& [op, counter] : ops_) {
    std::uint64_t n = counter->total.load();
    std::string label;
    for (char c : op) {  // op names are checked, but a label must never break the format
      if (c == '"' || c == '\\' || c == '\n') continue;
      label += c;
    }
    out << "khela_ops_total{op=\"" << label << "\"} " << n << "\n";
  }
  out << "# HELP khela_errors_total Failed operations, by error code.\n"
      << "# TYPE khela_errors_total counter\n";
  for (const auto& [code, n] : errors_) out << "khela_errors_total{code=\"" << code << "\"} " << n << "\n";
  out << "# HELP khela_op_seconds Time to handle one operation.\n"
      << "# TYPE khela_op_seconds histogram\n";
  for (std::size_t i = 0; i < kBuckets.size(); ++i)
    out << "khela_op_seconds_bucket{le=\"" << kBuckets[i] << "\"} " << bucket_counts_[i].load() << "\n";
  // Read once, so that the +Inf bucket and the count in one output agree even while ops are being
  // recorded.
  std::uint64_t count = count_.load();
  out << "khela_op_seconds_bucket{le=\"+Inf\"} " << count << "\n"
      << "khela_op_seconds_sum " << static_cast<double>(sum_ns_.load()) / 1e9 << "\n"
      << "khela_op_seconds_count " << count << "\n";
  for (const auto& source : sources_) out << source();
  return out.str();
}

}  // namespace khela
