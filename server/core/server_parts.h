#pragma once
// What the core is made of and does not make itself: the store, the random source,
// the outbox, sign-in, files and the wallet. The program (server/program) builds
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

struct ServerParts {
  std::unique_ptr<Database> store;
  std::unique_ptr<SecureRandom> random;
  std::unique_ptr<Outbox> outbox;
  std::unique_ptr<AuthService> auth;
  std::unique_ptr<FileStore> files;
  std::unique_ptr<Wallet> wallet;

  ServerParts();
  ~ServerParts();
  ServerParts(ServerParts&&) noexcept;
  ServerParts& operator=(ServerParts&&) noexcept;
};

}  // namespace khela
