#pragma once
// Every store implementation the server has, for suites that must hold on each:
// a test parameterised over StoreFactories() runs once per store.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/db/database.h"

namespace khela::testing {

struct StoreFactory {
  std::string name;
  // Opens the store kept under `dir`: made on the first open, the same data on
  // every later one. `now_ms` dates what a schema change fills in.
  std::function<std::unique_ptr<Database>(const std::filesystem::path& dir, std::function<std::int64_t()> now_ms)>
      open;
};

inline std::ostream& operator<<(std::ostream& out, const StoreFactory& f) { return out << f.name; }

const std::vector<StoreFactory>& StoreFactories();

// The test-name suffix of one store.
struct StoreName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};

// The store of the running test: its parameter when it is parameterised over the
// stores, else the first (the embedded one).
inline const StoreFactory& StoreOfThisTest() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (info && info->value_param())
    for (const auto& f : StoreFactories())
      if (f.name == info->value_param()) return f;
  return StoreFactories().front();
}

// Runs the suite of fixture `Suite` once on each store.
#define KHELA_ON_EACH_STORE(Suite) \
  INSTANTIATE_TEST_SUITE_P(Stores, Suite, ::testing::ValuesIn(::khela::testing::StoreFactories()), \
                           ::khela::testing::StoreName())

}  // namespace khela::testing
