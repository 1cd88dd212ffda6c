// The only file of the client that includes Boost.Beast.
#include "platform/client/websocket_transport.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "platform/services/service_error.h"
#include "platform/services/wire/frame.h"

namespace khela {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

std::optional<WebSocketAddress> ParseWebSocketAddress(std::string_view url) {
  constexpr std::string_view scheme = "ws://";
  if (url.substr(0, scheme.size()) != scheme) return std::nullopt;
  url.remove_prefix(scheme.size());
  WebSocketAddress a;
  size_t slash = url.find('/');
  std::string_view hostPort = url.substr(0, slash);
  a.path = slash == std::string_view::npos ? "/ws" : std::string(url.substr(slash));
  if (a.path == "/") a.path = "/ws";
  size_t colon = hostPort.rfind(':');
  if (colon == std::string_view::npos) {
    a.host = std::string(hostPort);
    a.port = "80";
  } else {
    a.host = std::string(hostPort.substr(0, colon));
    a.port = std::string(hostPort.substr(colon + 1));
    if (a.port.empty() || a.port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  }
  if (a.host.empty()) return std::nullopt;
  return a;
}

namespace {

class WebSocketTransport final : public Transport {
 public:
  WebSocketTransport(std::string url, WebSocketOptions options)
      : url_(std::move(url)), options_(options), work_(asio::make_work_guard(ioc_)), resolver_(ioc_), ws_(ioc_) {}

  ~WebSocketTransport() override {
    // Stops the worker; handlers still pending are dropped, never run.
    if (thread_.joinable()) {
      ioc_.stop();
      thread_.join();
    }
  }

  void Start(FrameHandler onFrame, StateHandler onState) override {
    onFrame_ = std::move(onFrame);
    onState_ = std::move(onState);
    thread_ = std::thread([this] { ioc_.run(); });
    asio::post(ioc_, [this] { Resolve(); });
  }

  bool Send(std::string frame) override {
    if (!open_.load()) return false;
    asio::post(ioc_, [this, f = std::move(frame)]() mutable {
      if (!open_.load()) return;
      out_.push_back(std::move(f));
      if (!writing_) WriteNext();
    });
    return true;
  }

  void Close() override {
    asio::post(ioc_, [this] {
      if (finished_) return;
      if (!open_.load()) {
        Finish(Error(ServiceError::Unreachable, "closed before the link was up"));
        return;
      }
      open_ = false;
      ws_.async_close(websocket::close_code::normal, [this](beast::error_code) {
        Finish(Error(ServiceError::LinkLost, "closed by the app"));
      });
    });
  }

 private:
  void Resolve() {
    auto addr = ParseWebSocketAddress(url_);
    if (!addr) {
      Finish(Error(ServiceError::Unreachable, "not a ws:// address: " + url_));
      return;
    }
    addr_ = *addr;
    resolver_.async_resolve(addr_.host, addr_.port, [this](beast::error_code ec, tcp::resolver::results_type results) {
      if (ec) return Fail("resolve " + addr_.host, ec);
      auto& layer = beast::get_lowest_layer(ws_);
      layer.expires_after(Timeout());
      layer.async_connect(results, [this](beast::error_code ec2, const tcp::endpoint&) {
        if (ec2) return Fail("connect " + addr_.host + ":" + addr_.port, ec2);
        // Requests are small frames sent back to back: do not hold them for coalescing.
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
        Handshake();
      });
    });
  }

  void Handshake() {
    beast::get_lowest_layer(ws_).expires_after(Timeout());
    ws_.async_handshake(addr_.host + ":" + addr_.port, addr_.path, [this](beast::error_code ec) {
      if (ec) return Fail("handshake", ec);
      beast::get_lowest_layer(ws_).expires_never();
      // A peer that stays silent (no frame, no pong) for the idle time is taken for
      // gone, so a link cut without a goodbye still fails what is in flight.
      websocket::stream_base::timeout t = websocket::stream_base::timeout::suggested(beast::role_type::client);
      t.idle_timeout = std::chrono::seconds(10);
      t.keep_alive_pings = true;
      ws_.set_option(t);
      ws_.read_message_max(wire::Limits::kFrameBytes + 4096);
      ws_.text(true);
      open_ = true;
      onState_(LinkState::Open, Error());
      Read();
    });
  }

  void Read() {
    ws_.async_read(in_, [this](beast::error_code ec, size_t) {
      if (ec) return Fail("read", ec);
      std::string frame = beast::buffers_to_string(in_.data());
      in_.consume(in_.size());
      onFrame_(std::move(frame));
      Read();
    });
  }

  void WriteNext() {
    if (out_.empty() || !open_.load()) {
      writing_ = false;
      return;
    }
    writing_ = true;
    ws_.async_write(asio::buffer(out_.front()), [this](beast::error_code ec, size_t) {
      out_.pop_front();
      if (ec) return Fail("write", ec);
      WriteNext();
    });
  }

  void Fail(const std::string& what, beast::error_code ec) {
    const bool wasOpen = open_.exchange(false);
    std::string why = what + ": " + (ec == beast::error::timeout ? std::string("timed out") : ec.message());
    Finish(Error(wasOpen ? ServiceError::LinkLost : ServiceError::Unreachable, why));
  }

  void Finish(const Error& why) {
    if (finished_) return;
    finished_ = true;
    open_ = false;
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    out_.clear();
    onState_(LinkState::Closed, why);
  }

  std::chrono::steady_clock::duration Timeout() const {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(options_.connectTimeoutSeconds));
  }

  std::string url_;
  WebSocketOptions options_;
  WebSocketAddress addr_;
  asio::io_context ioc_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  tcp::resolver resolver_;
  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer in_;
  std::deque<std::string> out_;
  bool writing_ = false;
  bool finished_ = false;
  std::atomic<bool> open_{false};
  FrameHandler onFrame_;
  StateHandler onState_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<Transport> MakeWebSocketTransport(std::string url, WebSocketOptions options) {
  return std::make_unique<WebSocketTransport>(std::move(url), options);
}

}  // namespace khela
