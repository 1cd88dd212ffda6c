#pragma once
// Builds a server core: the store (the data folder's SQLite file unless one is
// given), the random source, the outbox, sign-in, files and the wallet, handed to
// the ServerCore that then owns them.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "server/bus/change_bus.h"
#include "server/core/server_config.h"
#include "server/core/server_parts.h"
#include "server/db/database.h"

namespace khela {

class ServerCore;

// The store kept in `data_dir`/khela.db; `now_ms` as for SqliteDatabase.
std::unique_ptr<Database> OpenDataFolderStore(const std::filesystem::path& data_dir,
                                              std::function<std::int64_t()> now_ms = {});

// The store `spec` names: empty for the data folder's SQLite file, a
// "postgresql://" (or "postgres://") address for a PostgreSQL server. Throws
// std::runtime_error for a store that cannot be opened or is not built in.
std::unique_ptr<Database> OpenStore(const std::string& spec, const std::filesystem::path& data_dir,
                                    std::function<std::int64_t()> now_ms = {});

// The change bus `servers` names: empty for a server that is the only node on its
// store, else NATS servers ("nats://..." separated by commas). Nodes share changes
// only through a shared store, so a bus between nodes needs `store_spec` to name one.
// Throws std::runtime_error for a bus that cannot be made or is not built in.
std::unique_ptr<ChangeBus> OpenChangeBus(const std::string& servers, const std::string& store_spec);

// Every part but the store made for `config` (its clock set when it has none); a
// null `bus`: the only node.
ServerParts BuildServerParts(ServerConfig& config, std::unique_ptr<Database> store,
                             std::unique_ptr<ChangeBus> bus = nullptr);

// The data folder is created when missing. Throws std::runtime_error when it
// cannot be opened.
std::unique_ptr<ServerCore> AssembleCore(ServerConfig config, std::unique_ptr<Database> store = nullptr,
                                         std::unique_ptr<ChangeBus> bus = nullptr);

}  // namespace khela
