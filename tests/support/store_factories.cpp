/*
 * Lists SQLite as the one store of this build; its opener makes the folder first and keeps the
 * data in khela.db there, so opening the same folder again finds the same file.
 */
#include "support/store_factories.h"

#include "server/db/sqlite/sqlite_database.h"

namespace khela::testing {

const std::vector<StoreFactory>& StoreFactories() {
  static const std::vector<StoreFactory> factories = {
      {"sqlite",
       [](const std::filesystem::path& dir, std::function<std::int64_t()> now_ms) -> std::unique_ptr<Database> {
         std::filesystem::create_directories(dir);
         return std::make_unique<SqliteDatabase>(dir / "khela.db", std::move(now_ms));
       }},
  };
  return factories;
}

}  // namespace khela::testing
