#pragma once
// The socket front: HTTP and WebSocket on one port. The only code that includes
// Boost.Beast/Asio (kept in http_server.cpp).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace khela {

class ServerCore;

class HttpServer {
 public:
  struct Options {
    std::string host = "127.0.0.1";
    std::uint16_t port = 7350;  // 0 picks a free port
    // I/O loops, each run by a thread of its own; every connection lives on one of
    // them. The program passes --io-threads (default: DefaultThreads()).
    int threads = 2;
    // Both set: the port speaks TLS only (HTTPS and WSS), with this certificate chain
    // and private key (PEM files). Both empty: plain HTTP and WebSocket.
    std::string tls_cert_file;
    std::string tls_key_file;
    // The browser app's folder, served under /play/ (read once, at construction);
    // empty or missing: /play/ answers 404.
    std::string play_dir;
    // Runs once when the server begins to stop, before any connection is closed.
    std::function<void()> on_stopping;
  };
  // One thread per core (at least one).
  static int DefaultThreads();

  // Throws std::runtime_error when the TLS files cannot be read or do not match.
  explicit HttpServer(Options options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; returns the bound port. Throws std::runtime_error.
  std::uint16_t Bind();
  // Serves `core` until Stop() or SIGTERM/SIGINT; returns once every thread ended.
  void Serve(ServerCore& core);
  // Thread-safe: ends Serve.
  void Stop();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// "127.0.0.1:7350", "[::1]:7350", ":7350". Returns false when malformed.
bool ParseListenAddress(const std::string& text, std::string& host, std::uint16_t& port);

}  // namespace khela
