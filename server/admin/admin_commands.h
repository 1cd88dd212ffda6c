#pragma once
// `khela-server admin ...`: operator work on the data folder, also while the
// server runs. Writes go to the running server when one answers on the data
// folder's operator socket (server/admin/operator_channel.h), so its listeners
// hear of them; with none running they go straight into the database. Reads use
// the database beside the server (SQLite WAL).
//   set-code CODE     stores Admin/Code (the code is never printed)
//   get PATH          prints the node's JSON (null when absent)
//   set PATH JSON     writes a node; refuses to change any balance
//   ledger ID         lists a player's ledger rows and checks them against the balance
//   publish-update --version V --package FILE --signature SIG
//                     copies the package into DIR/updates and writes the manifest with the
//                     signature khela-publish made (the server never holds the secret key)
//   --db SPEC         the store the server runs on (khela-server --db); without it DIR/khela.db
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace khela {

class Database;

// Opens the store `spec` names for the data folder `dir` (the program's OpenStore).
using StoreOpener = std::function<std::unique_ptr<Database>(const std::string& spec, const std::filesystem::path& dir)>;

// args: what follows "admin" on the command line. Returns the exit status. Without
// `open_store` only the data folder's SQLite file can be opened.
int RunAdminCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const StoreOpener& open_store = {});

}  // namespace khela
