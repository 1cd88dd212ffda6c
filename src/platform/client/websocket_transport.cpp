// The only file of the client that includes Boost.Beast for WebSocket links.
#include "platform/client/websocket_transport.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <type_traits>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "platform/services/service_error.h"
#include "platform/services/wire/frame.h"

namespace khela {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

std::optional<WebSocketAddress> ParseWebSocketAddress(std::string_view url) {
  return ParseLinkAddress(url, "ws", "wss", "/ws");
}

namespace {

// One link over `Next`: a plain TCP stream, or TLS over one.
template <class Next>
class WebSocketTransport final : public Transport {
  // Chosen by the stream type, so each constexpr branch compiles only the calls its stream has.
  static constexpr bool kTls = !std::is_same_v<Next, beast::tcp_stream>;

 public:
  // The work guard keeps run() from returning while nothing is pending. For the TLS stream `tls`
  // must not be null, since MakeStream dereferences it.
  WebSocketTransport(std::string url, WebSocketOptions options, WebSocketAddress addr, asio::ssl::context* tls)
      : url_(std::move(url)), options_(std::move(options)), addr_(std::move(addr)),
        work_(asio::make_work_guard(ioc_)), resolver_(ioc_), ws_(MakeStream(ioc_, tls)) {}

  // Pending callbacks capture `this`, so the worker has to be joined before any member goes. The
  // destructor must therefore not run on the worker itself, for instance from inside a handler.
  ~WebSocketTransport() override {
    // Stops the worker; handlers still pending are dropped, never run.
    if (thread_.joinable()) {
      ioc_.stop();
      thread_.join();
    }
  }

  void Start(FrameHandler onFrame, StateHandler onState) override {
    // Both handlers are stored before the thread exists, so the worker can read them without a
    // lock.
    onFrame_ = std::move(onFrame);
    onState_ = std::move(onState);
    thread_ = std::thread([this] { ioc_.run(); });
    asio::post(ioc_, [this] { Resolve(); });
  }

  // True means only that the frame was queued. The flag is tested again on the worker because the
  // link may close in between, and the frame is then dropped.
  bool Send(std::string frame) override {
    if (!open_.load()) return false;
    asio::post(ioc_, [this, f = std::move(frame)]() mutable {
      if (!open_.load()) return;
      out_.push_back(std::move(f));
      // The stream allows one write at a time, so a frame arriving during a write just waits in
      // the queue until WriteNext reaches it.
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
      // Cleared before the closing handshake, so Send refuses new frames and WriteNext starts no
      // further write.
      open_ = false;
      ws_.async_close(websocket::close_code::normal, [this](beast::error_code) {
        Finish(Error(ServiceError::LinkLost, "closed by the app"));
      });
    });
  }

 private:
  static websocket::stream<Next> MakeStream(asio::io_context& ioc, asio::ssl::context* tls) {
    if constexpr (kTls) return websocket::stream<Next>(ioc, *tls);
    else return websocket::stream<Next>(ioc);
  }

  void Resolve() {
    resolver_.async_resolve(addr_.host, addr_.port, [this](beast::error_code ec, tcp::resolver::results_type results) {
      if (ec) return Fail("resolve " + addr_.host, ec, ServiceError::Unreachable);
      auto& layer = beast::get_lowest_layer(ws_);
      layer.expires_after(Timeout());
      layer.async_connect(results, [this](beast::error_code ec2, const tcp::endpoint&) {
        if (ec2) return Fail("connect " + addr_.host + ":" + addr_.port, ec2, ServiceError::Unreachable);
        // Requests are small frames sent back to back: do not hold them for coalescing.
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
        if constexpr (kTls) SecureHandshake();
        else Handshake();
      });
    });
  }

  // The server's certificate must verify against the trust and name the host (or
  // address) dialled; the name also goes out for servers with several certificates.
  void SecureHandshake() {
    if constexpr (kTls) {
      auto& tls = ws_.next_layer();
      if (!IsAddress(addr_.host)) SSL_set_tlsext_host_name(tls.native_handle(), addr_.host.c_str());
      tls.set_verify_callback(asio::ssl::host_name_verification(addr_.host));
      beast::get_lowest_layer(ws_).expires_after(Timeout());
      tls.async_handshake(asio::ssl::stream_base::client, [this](beast::error_code ec) {
        if (ec) return Fail("TLS with " + addr_.host, ec, ServiceError::LinkRefused);
        Handshake();
      });
    }
  }

  static bool IsAddress(const std::string& host) {
    boost::system::error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
  }

  void Handshake() {
    beast::get_lowest_layer(ws_).expires_after(Timeout());
    std::string host = addr_.host.find(':') != std::string::npos ? "[" + addr_.host + "]" : addr_.host;
    ws_.async_handshake(host + ":" + addr_.port, addr_.target, [this](beast::error_code ec) {
      if (ec) return Fail("handshake", ec, ServiceError::LinkRefused);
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
      if (ec) return Fail("read", ec, ServiceError::Unreachable);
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
      // A link that failed meanwhile (its read saw the peer go) has emptied the queue.
      if (finished_) return;
      if (ec) return Fail("write", ec, ServiceError::Unreachable);
      out_.pop_front();
      WriteNext();
    });
  }

  // `beforeOpen`: the code when the link was not up yet (Unreachable: nothing answered;
  // LinkRefused: something answered and the link was refused).
  void Fail(const std::string& what, beast::error_code ec, int beforeOpen) {
    const bool wasOpen = open_.exchange(false);
    std::string why = what + ": " + (ec == beast::error::timeout ? std::string("timed out") : ec.message());
    Finish(Error(wasOpen ? ServiceError::LinkLost : beforeOpen, why));
  }

  // Shared end of failures and closes. The first call wins and later ones return at once, so
  // Closed is reported once with the first reason.
  void Finish(const Error& why) {
    if (finished_) return;
    finished_ = true;
    open_ = false;
    beast::error_code ignored;
    // Closing the socket makes outstanding operations complete with an error; their handlers then
    // stop at `finished_`.
    beast::get_lowest_layer(ws_).socket().close(ignored);
    out_.clear();
    onState_(LinkState::Closed, why);
  }

  std::chrono::steady_clock::duration Timeout() const {
    // The stream's deadline takes the clock's whole ticks, so fractional seconds are converted:
    // 0.25 becomes 250 ms.
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(options_.connectTimeoutSeconds));
  }

  std::string url_;
  WebSocketOptions options_;
  WebSocketAddress addr_;
  // Declared before the guard, resolver and stream built on it, so it is constructed first and
  // destroyed last.
  asio::io_context ioc_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  tcp::resolver resolver_;
  websocket::stream<Next> ws_;
  beast::flat_buffer in_;
  // The queue, `writing_` and `finished_` are touched only on the worker and need no lock; `open_`
  // is atomic because Send also reads it on the caller's thread.
  std::deque<std::string> out_;
  bool writing_ = false;
  bool finished_ = false;
  std::atomic<bool> open_{false};
  FrameHandler onFrame_;
  StateHandler onState_;
  std::thread thread_;
};

// A transport that reports LinkRefused at Start and makes no link at all.
class RefusedTransport final : public Transport {
 public:
  explicit RefusedTransport(std::string why) : why_(std::move(why)) {}
  void Start(FrameHandler, StateHandler onState) override {
    onState(LinkState::Closed, Error(ServiceError::LinkRefused, why_));
  }
  bool Send(std::string) override { return false; }
  void Close() override {}

 private:
  std::string why_;
};

// The TLS settings of the wss:// links, one per trust (made once: loading the
// system's store costs more than a link).
std::shared_ptr<asio::ssl::context> ClientTls(const TlsTrust& trust, std::string& error) {
  static std::mutex mu;
  static std::map<std::string, std::shared_ptr<asio::ssl::context>> made;
  // Held through loading, so two threads asking for the same trust load it once.
  std::lock_guard lock(mu);
  auto& ctx = made[trust.caFile];
  if (!ctx) {
    auto fresh = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
    error = ConfigureClientTls(*fresh, trust);
    if (!error.empty()) {
      // Looking up the key inserted an empty entry; removing it leaves a failed trust uncached, so
      // the next call loads again.
      made.erase(trust.caFile);
      return nullptr;
    }
    ctx = fresh;
  }
  return ctx;
}

// Keeps the TLS settings alive as long as the link that uses them.
class TlsTransport final : public Transport {
 public:
  TlsTransport(std::shared_ptr<asio::ssl::context> ctx, std::unique_ptr<Transport> inner)
      : ctx_(std::move(ctx)), inner_(std::move(inner)) {}
  // The inner link goes first, joining its worker while the context its stream refers to still
  // exists.
  ~TlsTransport() override { inner_.reset(); }
  void Start(FrameHandler f, StateHandler s) override { inner_->Start(std::move(f), std::move(s)); }
  bool Send(std::string frame) override { return inner_->Send(std::move(frame)); }
  void Close() override { inner_->Close(); }

 private:
  std::shared_ptr<asio::ssl::context> ctx_;
  std::unique_ptr<Transport> inner_;
};

}  // namespace

std::unique_ptr<Transport> MakeWebSocketTransport(std::string url, WebSocketOptions options) {
  auto addr = ParseWebSocketAddress(url);
  if (!addr) return std::make_unique<RefusedTransport>("not a ws:// or wss:// address: " + url);
  if (std::string why = RefusedPlainLink(*addr, "wss"); !why.empty()) return std::make_unique<RefusedTransport>(why);
  if (!addr->tls) {
    return std::make_unique<WebSocketTransport<beast::tcp_stream>>(std::move(url), std::move(options), *addr, nullptr);
  }
  std::string error;
  auto ctx = ClientTls(options.trust, error);
  if (!ctx) return std::make_unique<RefusedTransport>(error);
  // Taken before the call because argument evaluation order is unspecified: `ctx` could already be
  // moved from when the inner transport is built.
  auto* raw = ctx.get();
  return std::make_unique<TlsTransport>(
      std::move(ctx), std::make_unique<WebSocketTransport<beast::ssl_stream<beast::tcp_stream>>>(
                          std::move(url), std::move(options), *addr, raw));
}

}  // namespace khela
