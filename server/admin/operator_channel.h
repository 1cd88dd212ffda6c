#pragma once
// How `khela-server admin` reaches a running server: a Unix-domain socket in the
// data folder (DIR/operator.sock, mode 0600; the folder is the server's user's
// only). The command sends one JSON request and gets one JSON answer; the server
// makes the write with its own database, so its listeners hear of it at once.
// Only processes of the server's own user are answered.
//   request  {"command": "set", "path": P, "value": V} | {"command": "set-code", "code": C}
//   answer   {"ok": true} | {"ok": false, "code": N, "message": M}
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace khela {

class Database;

class OperatorChannel {
 public:
  static constexpr const char* kSocketName = "operator.sock";
  // A request (or answer) larger than this is refused: an admin set's value is
  // bounded like a write's (1 MiB), with room for the rest of the request.
  static constexpr std::size_t kMaxMessageBytes = 2u << 20;

  // Listens on DIR/operator.sock (a stale socket file is replaced: the data
  // folder's lock makes this the only server). nullptr with `error` when the
  // socket cannot be made (for example a path too long for a socket address).
  static std::unique_ptr<OperatorChannel> Start(Database& db, const std::filesystem::path& data_dir,
                                                std::string& error);
  // Stops answering and removes the socket file.
  ~OperatorChannel();
  OperatorChannel(const OperatorChannel&) = delete;
  OperatorChannel& operator=(const OperatorChannel&) = delete;

 private:
  OperatorChannel(Database& db, std::filesystem::path socket, int listen_fd, int wake_read, int wake_write);
  void Serve();
  void Answer(int fd);

  Database& db_;
  std::filesystem::path socket_;
  int listen_fd_;
  int wake_read_, wake_write_;
  std::thread thread_;
};

// The command's side: the running server's answer, or nullopt when no server
// answers on the data folder's socket (none running).
std::optional<nlohmann::json> AskRunningServer(const std::filesystem::path& data_dir, const nlohmann::json& request);

}  // namespace khela
