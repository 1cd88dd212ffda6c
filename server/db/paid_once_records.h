#pragma once
// Markers of rewards paid once per key, inside one transaction (DbTxn::paid_once),
// in a store no database op reaches. What a kind and key mean is the wallet's.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace khela {

class PaidOnceRecords {
 public:
  virtual ~PaidOnceRecords() = default;
  // The player the reward of (kind, key) went to, or nullopt when it was never paid.
  virtual std::optional<std::string> Holder(std::string_view kind, std::string_view key) = 0;
  // Records the payment; false (and nothing written) when (kind, key) was paid before.
  virtual bool Record(std::string_view kind, std::string_view key, std::string_view player, std::int64_t time_ms) = 0;
};

}  // namespace khela
