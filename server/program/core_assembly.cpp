/*
 * Turns settings into a running core's parts. OpenStore and OpenChangeBus pick an implementation
 * from an address string and throw when the address or the build does not allow it. AssembleCore
 * makes sure of a folder, a clock and a store, lets BuildServerParts wire the services to that
 * store, and hands everything to ServerCore. The services refer to one another, so the order in
 * which they are made matters.
 */
#include "server/program/core_assembly.h"

#include <stdexcept>

#include "server/auth/auth_service.h"
#include "server/auth/crypto.h"
#include "server/base/clock.h"
#include "server/core/server_core.h"
#include "server/db/sqlite/sqlite_database.h"
#if KHELA_HAVE_POSTGRES
#include "server/db/postgres/pg_database.h"
#endif
#if KHELA_HAVE_NATS
#include "server/bus/nats/nats_change_bus.h"
#endif
#include "server/files/file_store.h"
#include "server/outbox/outbox.h"
#include "server/wallet/wallet.h"

namespace khela {

namespace {

bool IsPostgresAddress(const std::string& spec) {
  return spec.rfind("postgresql://", 0) == 0 || spec.rfind("postgres://", 0) == 0;
}

}  // namespace

std::unique_ptr<Database> OpenDataFolderStore(const std::filesystem::path& data_dir,
                                              std::function<std::int64_t()> now_ms) {
  // SQLite creates a missing database file but not a missing folder.
  std::filesystem::create_directories(data_dir);
  return std::make_unique<SqliteDatabase>(data_dir / "khela.db", std::move(now_ms));
}

std::unique_ptr<Database> OpenStore(const std::string& spec, const std::filesystem::path& data_dir,
                                    std::function<std::int64_t()> now_ms) {
  if (spec.empty()) return OpenDataFolderStore(data_dir, std::move(now_ms));
  if (IsPostgresAddress(spec)) {
#if KHELA_HAVE_POSTGRES
    return std::make_unique<PgDatabase>(spec, std::move(now_ms));
#else
    throw std::runtime_error("this khela-server is built without PostgreSQL");
#endif
  }
  throw std::runtime_error("--db takes a postgresql:// address (or nothing for the data folder's SQLite file)");
}

std::unique_ptr<ChangeBus> OpenChangeBus(const std::string& servers, const std::string& store_spec) {
  if (servers.empty()) return MakeSingleNodeBus();
  // A SQLite store lives in one data folder, which a single server locks, so there would be no
  // second node to share changes with.
  if (!IsPostgresAddress(store_spec))
    throw std::runtime_error("--nats joins nodes that share one store: it needs --db postgresql://...");
#if KHELA_HAVE_NATS
  return std::make_unique<NatsChangeBus>(servers);
#else
  throw std::runtime_error("this khela-server is built without NATS");
#endif
}

ServerParts BuildServerParts(ServerConfig& config, std::unique_ptr<Database> store, std::unique_ptr<ChangeBus> bus) {
  if (!store) throw std::logic_error("server: no store given");
  // config is taken by reference so that the clock set here is also the one the caller passes on
  // to the core.
  if (!config.now_ms) config.now_ms = WallClockMs;
  ServerParts parts;
  parts.store = std::move(store);
  parts.random = std::make_unique<SecureRandom>(config.random_seed);
  parts.outbox = std::make_unique<Outbox>(config.data_dir / "outbox", config.delivery);
  // AuthService takes the store, outbox and random source by reference, so they must exist first.
  // Moving parts later moves only the owning pointers; the objects stay where they are and the
  // references hold.
  parts.auth = std::make_unique<AuthService>(*parts.store, *parts.outbox, *parts.random, config.now_ms,
                                             config.public_url, config.minimum_password_cost);
  parts.auth->SetSessionIdleMs(config.session_idle_ms);
  parts.auth->SetSignUpLimits(config.sign_up_limits);
  parts.files = std::make_unique<FileStore>(*parts.store, *parts.random, config.public_url);
  parts.wallet = std::make_unique<Wallet>(*parts.store, config.now_ms);
  parts.wallet->SetKeyRules({config.request_key_keep_ms, config.request_keys_per_player});
  parts.bus = std::move(bus);
  return parts;
}

std::unique_ptr<ServerCore> AssembleCore(ServerConfig config, std::unique_ptr<Database> store,
                                         std::unique_ptr<ChangeBus> bus) {
  if (config.data_dir.empty()) throw std::runtime_error("server: no data folder given");
  std::filesystem::create_directories(config.data_dir);
  // Set before the default store is opened, so the store and the services read the same clock. A
  // store passed in keeps the one it was made with.
  if (!config.now_ms) config.now_ms = WallClockMs;
  if (!store) store = OpenDataFolderStore(config.data_dir, config.now_ms);
  ServerParts parts = BuildServerParts(config, std::move(store), std::move(bus));
  // config is moved only now, because BuildServerParts still reads and may change it.
  return std::make_unique<ServerCore>(std::move(config), std::move(parts));
}

}  // namespace khela
