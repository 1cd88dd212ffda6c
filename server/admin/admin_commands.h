#pragma once
// `khela-server admin ...`: operator work on the data folder, also while the
// server runs (SQLite WAL lets both open the database).
//   set-code CODE     stores Admin/Code (the code is never printed)
//   get PATH          prints the node's JSON (null when absent)
//   set PATH JSON     writes a node; refuses to change any balance
//   ledger ID         lists a player's ledger rows and checks them against the balance
//   publish-update --version V --package FILE --signature SIG
//                     copies the package into DIR/updates and writes the manifest with the
//                     signature khela-publish made (the server never holds the secret key)
#include <iosfwd>
#include <string>
#include <vector>

namespace khela {

// args: what follows "admin" on the command line. Returns the exit status.
int RunAdminCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace khela
