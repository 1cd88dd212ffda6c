#pragma once
// One WebSocket link of a chaos client to khela-server. Every failure (the server
// was killed, the link dropped) reads as "no answer": the caller reconnects.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace khela::chaos {

class ChaosLink {
 public:
  // False when the server cannot be reached.
  bool Open(unsigned short port);
  void Close();
  bool open() const { return ws_ != nullptr; }

  // Sends a request with a fresh id and returns the id (0 when the link is gone).
  long long Send(const std::string& op, nlohmann::json args);
  // The response to `id` (events in between are skipped); nullopt when the link died.
  std::optional<nlohmann::json> Answer(long long id);
  // Send and Answer.
  std::optional<nlohmann::json> Call(const std::string& op, nlohmann::json args);

 private:
  boost::asio::io_context ioc_;
  std::unique_ptr<boost::beast::websocket::stream<boost::asio::ip::tcp::socket>> ws_;
  long long next_id_ = 0;
};

}  // namespace khela::chaos
