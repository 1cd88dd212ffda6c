#pragma once
// The JSON tree kept in SQLite (WAL, synchronous=FULL). Every leaf is one row
// (its path and its JSON text), so a value keeps its JSON type and a subtree is
// one range scan. All writes run in transactions; observers hear about the
// written paths after each commit.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/db/path.h"
#include "server/wallet/wallet.h"

struct sqlite3;

namespace khela {

class Statement;

// Access to the open transaction (reads see its own writes).
class DbTxn {
 public:
  virtual ~DbTxn() = default;
  virtual std::optional<nlohmann::json> Get(const DbPath& path) = 0;
  // Replaces the node (null or {} removes it). Ancestors that held a leaf become objects.
  virtual void Put(const DbPath& path, const nlohmann::json& value) = 0;
  virtual void AppendLedger(const LedgerRow& row) = 0;
  // Bytes (path and JSON text of every leaf) stored under users/{player}, this
  // transaction's writes included. Kept up to date as writes happen, so asking
  // costs no scan after the first time.
  virtual std::int64_t PlayerBytes(const std::string& player) = 0;
  // Plain SQL for the other tables of the server (accounts, sessions, files).
  virtual sqlite3* handle() = 0;
};

class Database {
 public:
  // Opens or creates the file. Throws std::runtime_error.
  explicit Database(const std::filesystem::path& file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  std::optional<nlohmann::json> Get(const DbPath& path);
  void Put(const DbPath& path, const nlohmann::json& value);  // one transaction

  // Runs `fn` in one SQLite transaction (BEGIN IMMEDIATE ... COMMIT). An exception
  // rolls it back and propagates. Nested calls join the outer transaction.
  void Transact(const std::function<void(DbTxn&)>& fn);

  std::vector<LedgerRow> Ledger(std::string_view player);

  // Called after every commit with the paths that transaction wrote, outside the
  // database's lock.
  void SetObserver(std::function<void(const std::vector<DbPath>&)> observer);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace khela
