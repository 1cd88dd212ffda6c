#pragma once
// What the core is made of and does not make itself: the store, the random source,
// the outbox, sign-in, files, the wallet and the change bus. The program (server/program) builds
// them for the store it was given and hands them to the ServerCore, which owns
// them from then on.
#include <memory>

namespace khela {

class Database;
class SecureRandom;
class Outbox;
class AuthService;
class FileStore;
class Wallet;
class ChangeBus;

struct ServerParts {
  std::unique_ptr<Database> store;
  std::unique_ptr<SecureRandom> random;
  std::unique_ptr<Outbox> outbox;
  std::unique_ptr<AuthService> auth;
  std::unique_ptr<FileStore> files;
  std::unique_ptr<Wallet> wallet;
  // How commits reach the listeners of other nodes on the same store; null: this is the only node.
  std::unique_ptr<ChangeBus> bus;

  ServerParts();
  ~ServerParts();
  ServerParts(ServerParts&&) noexcept;
  ServerParts& operator=(ServerParts&&) noexcept;
};

}  // namespace khela
