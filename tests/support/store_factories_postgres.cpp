// The stores for the PostgreSQL run of the store suites: the PostgreSQL store only,
// on the server named by KHELA_TEST_POSTGRES (a libpq connection string without a
// database; scripts/test-postgres starts one). Each test folder gets a database of
// its own, made on its first open and the same on every later one.
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "server/db/postgres/pg_database.h"
#include "server/db/postgres/pg_link.h"
#include "support/store_factories.h"

namespace khela::testing {

namespace {

std::string ServerAddress() {
  const char* address = std::getenv("KHELA_TEST_POSTGRES");
  if (!address || !*address)
    throw std::runtime_error("KHELA_TEST_POSTGRES is not set: run these tests through scripts/test-postgres");
  return address;
}

std::unique_ptr<Database> OpenPostgres(const std::filesystem::path& dir, std::function<std::int64_t()> now_ms) {
  const std::string server = ServerAddress();
  char name[32];
  std::snprintf(name, sizeof name, "k%016zx", std::hash<std::string>{}(dir.string()));
  {
    pg::Link admin(server + " dbname=postgres");
    pg::Rows found = admin.Run("SELECT 1 FROM pg_database WHERE datname = $1", {std::string(name)});
    if (found.size() == 0) {
      try {
        admin.Run((std::string("CREATE DATABASE ") + name).c_str());  // the name is made here, never read
      } catch (const pg::PgError& e) {
        if (e.sqlstate != "42P04") throw;  // made meanwhile by another open
      }
    }
  }
  return std::make_unique<PgDatabase>(server + " dbname=" + name, std::move(now_ms));
}

}  // namespace

const std::vector<StoreFactory>& StoreFactories() {
  static const std::vector<StoreFactory> factories = {{"postgres", OpenPostgres}};
  return factories;
}

}  // namespace khela::testing
