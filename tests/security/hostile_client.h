#pragma once
// A hostile client of our own for a real khela-server: plain HTTP requests with a
// bounded wait, and a WebSocket link that can send anything (deep, oversized, binary
// or broken text) and can stop reading.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace khela::testing {

// One HTTP/1.1 request on a fresh connection; returns the whole answer ("" when the
// server did not answer within `seconds`).
inline std::string HttpExchange(unsigned short port, const std::string& request, int seconds = 10) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return "";
  timeval tv{seconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string out;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    std::size_t sent = 0;
    while (sent < request.size()) {
      ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    char buf[4096];
    while (true) {
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  return out;
}

inline std::string HttpPost(unsigned short port, const std::string& target, const std::string& body) {
  return HttpExchange(port, "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                               "Connection: close\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body);
}

// True when GET /health answers 200 within a generous bound (never a fine timing).
inline bool HealthAnswers(unsigned short port) {
  std::string a = HttpExchange(port, "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  return a.rfind("HTTP/1.1 200", 0) == 0 && a.find("\"ok\"") != std::string::npos;
}

// Asks /health back to back on a thread of its own while an attack runs; every ask
// must be answered.
class HealthWatch {
 public:
  explicit HealthWatch(unsigned short port)
      : thread_([this, port] {
          while (!stop_) {
            if (HealthAnswers(port)) ++answered_;
            else ++missed_;
          }
        }) {}
  ~HealthWatch() { Finish(); }
  void Finish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int answered() const { return answered_; }
  int missed() const { return missed_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> answered_{0}, missed_{0};
  std::thread thread_;
};

class HostileSocket {
 public:
  explicit HostileSocket(unsigned short port) : ws_(ioc_) {
    boost::asio::ip::tcp::resolver r(ioc_);
    boost::asio::connect(ws_.next_layer(), r.resolve("127.0.0.1", std::to_string(port)));
    ws_.handshake("127.0.0.1", "/ws");
    ws_.read_message_max(64u << 20);
  }
  // Sends one message; false once the link is gone.
  bool SendText(const std::string& text) { return SendMessage(text, true); }
  bool SendBinary(const std::string& bytes) { return SendMessage(bytes, false); }
  bool SendRequest(int id, const std::string& op, nlohmann::json args = nlohmann::json::object()) {
    args["id"] = id;
    args["op"] = op;
    return SendText(args.dump());
  }
  // The next frame, or null once the link is gone (`closed_code` then says how).
  nlohmann::json Next() {
    boost::beast::flat_buffer b;
    boost::beast::error_code ec;
    ws_.read(b, ec);
    if (ec) {
      closed_code_ = ws_.reason().code;
      return nullptr;
    }
    received_bytes_ += b.size();
    return nlohmann::json::parse(boost::beast::buffers_to_string(b.data()), nullptr, false);
  }
  // The response to request `id` (events before it are skipped), or null.
  nlohmann::json Response(const nlohmann::json& id) {
    while (true) {
      nlohmann::json f = Next();
      if (f.is_null() || (f.is_object() && f.contains("id") && f["id"] == id)) return f;
    }
  }
  nlohmann::json Call(const std::string& op, nlohmann::json args = nlohmann::json::object()) {
    int id = ++next_id_;
    if (!SendRequest(id, op, std::move(args))) return nullptr;
    return Response(id);
  }
  std::size_t received_bytes() const { return received_bytes_; }
  int closed_code() const { return closed_code_; }

 private:
  bool SendMessage(const std::string& payload, bool text) {
    boost::beast::error_code ec;
    ws_.text(text);
    ws_.write(boost::asio::buffer(payload), ec);
    return !ec;
  }
  boost::asio::io_context ioc_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
  int next_id_ = 1000000;
  std::size_t received_bytes_ = 0;
  int closed_code_ = 0;
};

}  // namespace khela::testing
