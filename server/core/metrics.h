#pragma once
// Counters for /metrics, rendered in the Prometheus text format. Recording an op
// takes no lock (relaxed atomic counters); only a failure's code is counted under one.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace khela {

class Metrics {
 public:
  static constexpr std::array<double, 10> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01,
                                                      0.025,  0.05,  0.1,    0.25,  1.0};
  // The counter of one op name.
  struct Op {
    std::string name;
    std::atomic<std::uint64_t> total{0};
  };

  void ConnectionOpened() { ++connections_; }
  void ConnectionClosed() { --connections_; }
  // The counter of `op`, made on first use; it lives as long as the Metrics.
  Op& For(std::string_view op);
  // One finished op: its counter, its error code (0 on success), its duration.
  void Record(Op& op, int error_code, double seconds);
  void Record(std::string_view op, int error_code, double seconds) { Record(For(op), error_code, seconds); }
  std::string Render() const;
  // With it on, every recorded op is also a debug line of the log: its name, its code
  // (0: it succeeded) and how long it took, and nothing of what it carried (no player,
  // path or value). The server turns it on with --log-level debug.
  void SetLogOutcomes(bool on) { log_outcomes_ = on; }
  // Modules add their own Prometheus text (rooms' counters) to Render's output.
  void AddSource(std::function<std::string()> source);
  std::int64_t connections() const { return connections_.load(); }
  std::uint64_t OpsTotal(const std::string& op) const;

 private:
  std::atomic<std::int64_t> connections_{0};
  std::atomic<bool> log_outcomes_{false};
  mutable std::mutex mu_;  // the maps (their entries' counters are atomic) and the sources
  std::map<std::string, std::unique_ptr<Op>, std::less<>> ops_;
  std::map<int, std::uint64_t> errors_;
  std::array<std::atomic<std::uint64_t>, kBuckets.size()> bucket_counts_{};
  std::atomic<std::uint64_t> count_{0};
  std::atomic<std::uint64_t> sum_ns_{0};
  std::vector<std::function<std::string()>> sources_;
};

}  // namespace khela
