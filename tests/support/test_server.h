#pragma once
// A server core in a fresh temporary data folder, on a clock the test moves, with a
// fixed random seed and the cheapest password hashing; links to it are in-process.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/client/service_connection.h"
#include "server/core/server_core.h"
#include "support/in_process_transport.h"

namespace khela {

// A fresh folder under the system's temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class TestServer {
 public:
  TestServer();
  ~TestServer();

  ServerCore& core() { return *core_; }
  const std::filesystem::path& dataDir() const { return dir_.path(); }
  // Moves the server's clock (milliseconds since the epoch), then runs the core's
  // timed work as the socket front's timer would.
  void AdvanceMs(int64_t ms) {
    now_ += ms;
    core_->Tick();
  }

  // Each call of the factory opens a new in-process link.
  TransportFactory Links();
  // The most recent link the factory opened (null before the first).
  InProcessTransport* lastLink() const { return last_; }
  // How many links the factory has made.
  size_t linksMade() const { return made_; }
  // While refusing, new links fail to connect (as with the server down).
  void SetRefusing(bool refusing) { refusing_ = refusing; }

  // Operator writes straight into the tree, past the access rules (Admin/Code, fixtures).
  void OperatorSet(const std::string& path, const nlohmann::json& value);
  nlohmann::json OperatorGet(const std::string& path);

  // Files in DIR/outbox/mail or DIR/outbox/sms, oldest first, as text.
  std::vector<std::string> Outbox(const std::string& kind) const;

 private:
  TempDir dir_;
  std::atomic<int64_t> now_{1767225600000};  // 2026-01-01 00:00 UTC
  std::unique_ptr<ServerCore> core_;
  InProcessTransport* last_ = nullptr;
  size_t made_ = 0;
  bool refusing_ = false;
};

}  // namespace khela
