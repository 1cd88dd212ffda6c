#pragma once
// Counters for /metrics, rendered in the Prometheus text format.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>
#include <mutex>
#include <string>

namespace khela {

class Metrics {
 public:
  static constexpr std::array<double, 10> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01,
                                                      0.025,  0.05,  0.1,    0.25,  1.0};
  void ConnectionOpened() { ++connections_; }
  void ConnectionClosed() { --connections_; }
  // One finished op: its name, its error code (0 on success), its duration.
  void Record(const std::string& op, int error_code, double seconds);
  std::string Render() const;
  // Modules add their own Prometheus text (rooms' counters) to Render's output.
  void AddSource(std::function<std::string()> source);
  std::int64_t connections() const { return connections_.load(); }
  std::uint64_t OpsTotal(const std::string& op) const;

 private:
  std::atomic<std::int64_t> connections_{0};
  mutable std::mutex mu_;
  std::map<std::string, std::uint64_t> ops_;
  std::map<int, std::uint64_t> errors_;
  std::array<std::uint64_t, kBuckets.size()> bucket_counts_{};
  std::uint64_t count_ = 0;
  double sum_ = 0;
  std::vector<std::function<std::string()>> sources_;
};

}  // namespace khela
