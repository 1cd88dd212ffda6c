#include "server/http/http_server.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log/log.h"
#include "server/core/server_core.h"
#include "server/core/session.h"
#include "server/db/database.h"
#include "server/http/gather_stream.h"
#include "server/http/http_routes.h"
#include "server/http/io_contexts.h"
#include "server/http/play_files.h"

namespace khela {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
namespace ssl = net::ssl;

namespace {

// A connection is plain TCP, or TLS over TCP when the server has a certificate.
// Its socket, timers and handlers belong to one I/O loop (IoContexts), run by one
// thread: the executor is that loop's own, with no strand around it.
using Socket = net::basic_stream_socket<tcp, IoContexts::Executor>;
using PlainStream = beast::basic_stream<tcp, IoContexts::Executor>;
using TlsStream = beast::ssl_stream<PlainStream>;
// Counts a connection on its loop for as long as one of its sessions lives.
using LoopHold = std::shared_ptr<void>;

// Ends the sending side once the last answer is out: a TLS stream says goodbye first.
// `keep` holds the session until the goodbye is sent.
void EndSending(PlainStream& s, const std::shared_ptr<void>&) {
  beast::error_code ec;
  s.socket().shutdown(tcp::socket::shutdown_send, ec);
}
void EndSending(TlsStream& s, std::shared_ptr<void> keep) {
  beast::get_lowest_layer(s).expires_after(std::chrono::seconds(5));
  s.async_shutdown([&s, keep = std::move(keep)](beast::error_code) {
    beast::error_code ec;
    beast::get_lowest_layer(s).socket().shutdown(tcp::socket::shutdown_send, ec);
  });
}

constexpr std::size_t kMaxBody = kMaxHttpBodyBytes;
// Bytes waiting to be sent to one connection (WebSocket or event stream): a frame
// that finds more than this queued ends the connection.
constexpr std::size_t kMaxOutgoingBytes = 16u << 20;

// The client address the sign-up limits count: the TCP peer's, an IPv4 address
// (IPv4-mapped IPv6 read as IPv4) or an IPv6 address by its /64, the block one home
// network gets. Headers such as X-Forwarded-For are never read, since any client
// can write them: behind a reverse proxy every client has the proxy's address.
std::string ClientAddress(const Socket& socket) {
  beast::error_code ec;
  auto ep = socket.remote_endpoint(ec);
  if (ec) return "unknown";
  net::ip::address a = ep.address();
  if (a.is_v6() && a.to_v6().is_v4_mapped()) a = net::ip::make_address_v4(net::ip::v4_mapped, a.to_v6());
  if (a.is_v4()) return a.to_string();
  auto bytes = a.to_v6().to_bytes();
  for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
  return net::ip::address_v6(bytes).to_string() + "/64";
}

HttpRequest ToPlain(const http::request<http::string_body>& req) {
  HttpRequest out;
  out.method = std::string(req.method_string());
  out.target = std::string(req.target());
  for (const auto& f : req) {
    std::string name(f.name_string());
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.headers[name] = std::string(f.value());
  }
  out.body = req.body();
  return out;
}

// What Stop needs of an open WebSocket session, plain or TLS.
class WsSessionBase {
 public:
  virtual ~WsSessionBase() = default;
  // Closes the session on its loop; `done` runs afterwards.
  virtual void Shutdown(std::function<void()> done) = 0;
};
using WsSession = WsSessionBase;

// The open WebSocket sessions, so that Stop can close them.
class WsRegistry {
 public:
  // False once the server is stopping: the session must not start.
  bool Add(const std::shared_ptr<WsSession>& s) {
    std::lock_guard lock(mu_);
    if (stopping_) return false;
    std::erase_if(sessions_, [](const std::weak_ptr<WsSession>& w) { return w.expired(); });
    sessions_.push_back(s);
    return true;
  }
  std::vector<std::weak_ptr<WsSession>> TakeForStop() {
    std::lock_guard lock(mu_);
    stopping_ = true;
    return std::move(sessions_);
  }

 private:
  std::mutex mu_;
  bool stopping_ = false;
  std::vector<std::weak_ptr<WsSession>> sessions_;
};

template <class Stream>
class WsSessionOf : public WsSessionBase, public std::enable_shared_from_this<WsSessionOf<Stream>> {
 public:
  WsSessionOf(Stream stream, ServerCore& core, LoopHold hold)
      : ws_(std::move(stream)), core_(core), hold_(std::move(hold)) {}

  // Closes the session on its loop: the core's connection ends (rooms see the
  // member leave) and the socket closes. `done` runs afterwards.
  void Shutdown(std::function<void()> done) override {
    net::post(ws_.get_executor(), [self = this->shared_from_this(), done = std::move(done)] {
      self->stopped_ = true;
      if (self->conn_) self->conn_->Close();
      beast::error_code ec;
      beast::get_lowest_layer(self->ws_).socket().shutdown(tcp::socket::shutdown_both, ec);
      beast::get_lowest_layer(self->ws_).close();
      self->AfterWrite(std::move(done));
    });
  }

  // Runs `done` once the socket write in flight (ended by the close) has come back:
  // until then its handler holds the session, and a loop stopped before it runs
  // would destroy that handler without ever letting the session go.
  void AfterWrite(std::function<void()> done) {
    if (!ws_.next_layer().writing()) return done();
    net::post(ws_.get_executor(), [self = this->shared_from_this(), done = std::move(done)]() mutable {
      self->AfterWrite(std::move(done));
    });
  }

  void Run(http::request<http::string_body> req) {
    beast::get_lowest_layer(ws_).expires_never();
    // Pings a silent peer after 3 s and drops it after 6 s, so a dead link leaves its
    // room (and ends its listeners) within a few seconds.
    websocket::stream_base::timeout t = websocket::stream_base::timeout::suggested(beast::role_type::server);
    t.idle_timeout = std::chrono::seconds(6);
    t.keep_alive_pings = true;
    ws_.set_option(t);
    // Messages are read piece by piece (ReadPiece): one over the frame limit is
    // skipped and answered, never held whole and never a reason to drop the link.
    ws_.read_message_max(0);
    ws_.async_accept(req, [self = this->shared_from_this()](beast::error_code ec) { self->OnAccept(ec); });
  }

 private:
  void OnAccept(beast::error_code ec) {
    if (ec || stopped_) return;
    std::weak_ptr<WsSessionOf> weak = this->shared_from_this();
    // Called under the core's lock from any thread: only hand the frame over. Frames
    // that arrive while a hand-off is pending join it, so a burst costs one post.
    // The callback holds only the inbox and a weak link: the session must never be
    // destroyed from inside the core. The inbox counts every byte not yet written;
    // a frame that finds the count over the limit (a client that stopped reading)
    // ends the connection instead of growing it.
    // A write's bytes stop counting once it is done; a failed one ends the connection.
    ws_.next_layer().OnWritten([weak, inbox = inbox_](beast::error_code ec, std::size_t payload) {
      if (ec) {
        if (auto self = weak.lock()) self->conn_->Close();
        return;
      }
      std::lock_guard lock(inbox->mu);
      inbox->bytes -= payload;
    });
    std::string address = ClientAddress(beast::get_lowest_layer(ws_).socket());
    conn_ = core_.ConnectFrames([weak, inbox = inbox_, ex = ws_.get_executor()](OutgoingFrame frame) {
      std::lock_guard lock(inbox->mu);
      if (inbox->overflow) return;
      if (inbox->bytes > kMaxOutgoingBytes) {
        inbox->overflow = true;
        net::post(ex, [weak] {
          if (auto self = weak.lock()) self->DropSlowReader();
        });
        return;
      }
      inbox->bytes += frame.size();
      inbox->frames.push_back(std::move(frame));
      if (inbox->posted) return;
      inbox->posted = true;
      net::post(ex, [weak] {
        if (auto self = weak.lock()) self->DrainInbox();
      });
    }, std::move(address));
    DoRead();
  }

  void DropSlowReader() {
    Log::Warning("server: closing a WebSocket connection that stopped reading (over " +
                 std::to_string(kMaxOutgoingBytes >> 20) + " MiB waiting to be sent)");
    stopped_ = true;
    conn_->Close();
    beast::get_lowest_layer(ws_).close();
  }

  void DrainInbox() {
    {
      std::lock_guard lock(inbox_->mu);
      drained_.swap(inbox_->frames);
      inbox_->posted = false;
    }
    for (auto& f : drained_) Queue(std::move(f));
    drained_.clear();
    ws_.next_layer().Kick(this->shared_from_this());
  }

  void DoRead() {
    ws_.async_read_some(buf_, kReadPiece,
                        [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->OnReadPiece(ec); });
  }

  void OnReadPiece(beast::error_code ec) {
    if (ec) {
      conn_->Close();
      return;
    }
    if (skipping_ || buf_.size() > kMaxBody) {  // over the limit: keep nothing of it
      skipping_ = true;
      buf_.consume(buf_.size());
    }
    if (!ws_.is_message_done()) return DoRead();
    if (skipping_) {
      skipping_ = false;
      conn_->Refuse(413, "frame larger than 4 MiB");
    } else if (!ws_.got_text()) {
      buf_.consume(buf_.size());
      conn_->Refuse(400, "binary frames are not accepted: send each request as a text frame of JSON");
    } else {
      std::string frame = beast::buffers_to_string(buf_.data());
      buf_.consume(buf_.size());
      // A write answers after its group commit: the next frame is read then, so a
      // connection's requests keep their order while the thread serves others.
      // The session stays alive meanwhile, and its last hold ends on its loop.
      bool answered = conn_->Receive(frame, [self = this->shared_from_this()] {
        auto ex = self->ws_.get_executor();
        net::post(ex, [self = std::move(self)] { self->DoRead(); });
      });
      if (!answered) return;
    }
    DoRead();
  }

  // Frames join the socket layer's queue; one socket write takes all that are
  // queued (GatherStream). None follow a close frame.
  void Queue(OutgoingFrame frame) {
    if (stopped_ || !ws_.is_open()) return;
    ws_.next_layer().AddText(std::move(frame));
  }

  static constexpr std::size_t kReadPiece = 64 * 1024;

  websocket::stream<GatherStream<Stream>> ws_;
  ServerCore& core_;
  beast::flat_buffer buf_;
  bool skipping_ = false;  // the message being read is over the frame limit
  std::shared_ptr<ServerConnection> conn_;
  bool stopped_ = false;  // on the loop
  // Frames from the core, not yet on the loop, and the bytes of every frame
  // handed over and not yet written.
  struct Inbox {
    std::mutex mu;
    std::vector<OutgoingFrame> frames;
    std::size_t bytes = 0;
    bool posted = false;
    bool overflow = false;
  };
  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
  std::vector<OutgoingFrame> drained_;
  LoopHold hold_;
};

// GET /db/<path> with Accept: text/event-stream: one "value" event at once and
// after every change, until the client goes away.
template <class Stream>
class SseSession : public std::enable_shared_from_this<SseSession<Stream>> {
 public:
  SseSession(Stream stream, ServerCore& core, LoopHold hold)
      : stream_(std::move(stream)), core_(core), hold_(std::move(hold)) {}
  ~SseSession() {
    if (subscribed_) core_.Unsubscribe(handle_);
  }

  void Run(const HttpRequest& req) {
    beast::get_lowest_layer(stream_).expires_never();
    std::string path;
    DbPathOfTarget(req.target, path);
    try {
      Session s = SessionOfRequest(core_, req);
      // Subscribing checks the rules first; its events reach this loop through the
      // inbox, so they follow the header written below. Called from any thread:
      // the event is encoded there, then only handed over; events that arrive while
      // a hand-off is pending join it, so a burst costs one post. The inbox counts
      // the bytes not yet written; a stream that finds the count over the limit (a
      // reader that stopped reading) ends.
      std::weak_ptr<SseSession> weak = this->shared_from_this();
      handle_ = core_.Subscribe(s, path, [weak, ex = stream_.get_executor(), inbox = inbox_](const nlohmann::json& snap) {
        std::string event;
        if (!snap.is_null())
          event = "event: value\ndata: " + snap.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n\n";
        std::lock_guard lock(inbox->mu);
        if (inbox->ended || inbox->overflow) return;
        if (snap.is_null()) {
          inbox->ended = true;  // the session ended (signed out): so does the stream
        } else if (inbox->bytes > kMaxOutgoingBytes) {
          inbox->overflow = true;
        } else {
          inbox->bytes += event.size();
          inbox->events.push_back(std::move(event));
        }
        if (inbox->posted) return;
        inbox->posted = true;
        net::post(ex, [weak] {
          if (auto s = weak.lock()) s->DrainInbox();
        });
      });
      subscribed_ = true;
      std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
                         "Connection: close\r\n\r\n";
      Send(std::move(head));
    } catch (const OpError& e) {
      nlohmann::json body = {{"code", e.code}, {"message", e.what()}};
      std::string text = body.dump();
      std::string answer = "HTTP/1.1 " + std::to_string(HttpStatusForCode(e.code)) +
                           " Error\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                           std::to_string(text.size()) + "\r\n\r\n" + text;
      Send(std::move(answer));
      closing_ = true;
      return;
    }
    WatchClose();
  }

 private:
  void WatchClose() {
    stream_.async_read_some(net::buffer(scratch_), [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) {
        self->Close();
        return;
      }
      self->WatchClose();
    });
  }

  // Takes what the core handed over: the events join the queue, then the end of
  // the stream (signed out) or its drop (over the limit) if either came.
  void DrainInbox() {
    bool ended = false;
    bool overflow = false;
    {
      std::lock_guard lock(inbox_->mu);
      for (auto& e : inbox_->events) queue_.push_back(std::move(e));
      inbox_->events.clear();
      inbox_->posted = false;
      ended = inbox_->ended;
      overflow = inbox_->overflow;
    }
    if (overflow) return Close();
    if (!writing_) DoWrite();
    if (ended && subscribed_) EndStream();
  }

  // The core ended the subscription: close once what is queued has been written.
  void EndStream() {
    subscribed_ = false;
    if (queue_.empty() && !writing_) Close();
    else closing_ = true;
  }

  void Close() {
    closed_ = true;
    if (subscribed_) {
      core_.Unsubscribe(handle_);
      subscribed_ = false;
    }
    beast::error_code ignored;
    beast::get_lowest_layer(stream_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(stream_).close();
  }

  // The header or an error answer, ahead of any event.
  void Send(std::string text) {
    if (closed_) return;
    {
      std::lock_guard lock(inbox_->mu);
      inbox_->bytes += text.size();
    }
    queue_.push_back(std::move(text));
    if (!writing_) DoWrite();
  }

  // One socket write takes everything queued; what is queued meanwhile follows it.
  void DoWrite() {
    if (closed_ || queue_.empty()) return;
    writing_ = true;
    flying_.swap(queue_);
    buffers_.clear();
    for (const auto& t : flying_) buffers_.emplace_back(t.data(), t.size());
    net::async_write(stream_, buffers_, [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
      self->writing_ = false;
      self->flying_.clear();
      if (ec) {
        self->Close();
        return;
      }
      {
        std::lock_guard lock(self->inbox_->mu);
        self->inbox_->bytes -= n;
      }
      if (!self->queue_.empty()) self->DoWrite();
      else if (self->closing_) self->Close();
    });
  }

  Stream stream_;
  ServerCore& core_;
  std::uint64_t handle_ = 0;
  bool subscribed_ = false;
  bool closing_ = false;
  bool closed_ = false;
  bool writing_ = false;
  std::vector<std::string> queue_;
  std::vector<std::string> flying_;  // held until their write completes
  std::vector<net::const_buffer> buffers_;
  // Events from the core, not yet on the loop, and the bytes of everything queued
  // and not yet written.
  struct Inbox {
    std::mutex mu;
    std::vector<std::string> events;
    std::size_t bytes = 0;
    bool posted = false;
    bool ended = false;     // the session ended: the stream ends after its events
    bool overflow = false;  // over the limit: the stream is dropped
  };
  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
  char scratch_[512];
  LoopHold hold_;
};

template <class Stream>
class HttpSession : public std::enable_shared_from_this<HttpSession<Stream>> {
 public:
  HttpSession(Stream stream, ServerCore& core, WsRegistry& registry, const PlayFiles& play, LoopHold hold)
      : stream_(std::move(stream)), core_(core), registry_(registry), play_(play), hold_(std::move(hold)) {}

  void Run() { DoRead(); }

 private:
  void DoRead() {
    parser_.emplace();
    parser_->body_limit(kMaxBody);
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(60));
    http::async_read(stream_, buf_, *parser_,
                     [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    if (ec == http::error::end_of_stream) {
      EndSending(stream_, this->shared_from_this());
      return;
    }
    if (ec == http::error::body_limit) {
      HttpResponse r;
      r.status = 413;
      r.body = R"({"code":413,"message":"body larger than 4 MiB"})";
      Write(r, false, 11);
      return;
    }
    if (ec) return;
    http::request<http::string_body> req = parser_->release();
    if (websocket::is_upgrade(req)) {
      if (req.target() == "/ws") {
        auto ws = std::make_shared<WsSessionOf<Stream>>(std::move(stream_), core_, std::move(hold_));
        if (registry_.Add(ws)) ws->Run(std::move(req));
        return;
      }
      HttpResponse r;
      r.status = 404;
      r.body = R"({"code":404,"message":"WebSocket lives at /ws"})";
      Write(r, false, req.version());
      return;
    }
    HttpRequest plain = ToPlain(req);
    plain.peer = ClientAddress(beast::get_lowest_layer(stream_).socket());
    if (IsEventStreamRequest(plain)) {
      std::make_shared<SseSession<Stream>>(std::move(stream_), core_, std::move(hold_))->Run(plain);
      return;
    }
    if (auto page = play_.Route(plain)) {
      Write(*page, req.keep_alive(), req.version());
      return;
    }
    if (auto update = RouteUpdates(core_, plain)) {
      if (update->file.empty()) Write(update->response, req.keep_alive(), req.version());
      else WriteFile(update->file, req.keep_alive(), req.version());
      return;
    }
    // A password hash answers later, from its worker: this thread serves others meanwhile.
    auto later = [self = this->shared_from_this(), keep = req.keep_alive(), version = req.version()](HttpResponse r) {
      auto ex = self->stream_.get_executor();
      net::post(ex, [self = std::move(self), r = std::move(r), keep, version] { self->Write(r, keep, version); });
    };
    if (HandleHttpLater(core_, plain, later)) return;
    Write(HandleHttp(core_, plain), req.keep_alive(), req.version());
  }

  // A published update package, read from its file as it is sent, with its length.
  void WriteFile(const std::filesystem::path& file, bool keep_alive, unsigned version) {
    beast::error_code ec;
    http::file_body::value_type body;
    body.open(file.c_str(), beast::file_mode::scan, ec);
    if (ec) {
      HttpResponse r;
      r.status = 404;
      r.body = R"({"code":404,"message":"no such update file"})";
      Write(r, keep_alive, version);
      return;
    }
    auto size = body.size();
    auto res = std::make_shared<http::response<http::file_body>>(
        std::piecewise_construct, std::make_tuple(std::move(body)), std::make_tuple(http::status::ok, version));
    res->set(http::field::server, "khela-server");
    res->set(http::field::content_type, "application/octet-stream");
    res->set("X-Content-Type-Options", "nosniff");
    res->content_length(size);
    res->keep_alive(keep_alive);
    // A package may take a while on a slow link; the read timeout would cut it.
    beast::get_lowest_layer(stream_).expires_after(std::chrono::minutes(30));
    http::async_write(stream_, *res, [self = this->shared_from_this(), res](beast::error_code ec, std::size_t) {
      if (ec) return;
      if (!res->keep_alive()) {
        EndSending(self->stream_, self);
        return;
      }
      self->DoRead();
    });
  }

  void Write(const HttpResponse& r, bool keep_alive, unsigned version) {
    auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(r.status), version);
    res->set(http::field::server, "khela-server");
    res->set(http::field::content_type, r.content_type);
    for (const auto& [k, v] : r.headers) res->set(k, v);
    res->body() = r.body;
    res->keep_alive(keep_alive);
    res->prepare_payload();
    http::async_write(stream_, *res, [self = this->shared_from_this(), res](beast::error_code ec, std::size_t) {
      if (ec) return;
      if (!res->keep_alive()) {
        EndSending(self->stream_, self);
        return;
      }
      self->DoRead();
    });
  }

  Stream stream_;
  ServerCore& core_;
  WsRegistry& registry_;
  const PlayFiles& play_;
  beast::flat_buffer buf_;
  std::optional<http::request_parser<http::string_body>> parser_;
  LoopHold hold_;
};

}  // namespace

class HttpServer::Impl {
 public:
  explicit Impl(Options o)
      : options(std::move(o)),
        loops(options.threads),
        acceptor(loops.first()),
        signals(loops.first()),
        ticker(loops.first()) {
    if (std::string error; !play.Load(options.play_dir, error)) throw std::runtime_error(error);
    if (options.tls_cert_file.empty() != options.tls_key_file.empty())
      throw std::runtime_error("TLS needs both a certificate file and a key file");
    if (!options.tls_cert_file.empty()) {
      tls.emplace(ssl::context::tls_server);
      tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                       ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
      beast::error_code ec;
      tls->use_certificate_chain_file(options.tls_cert_file, ec);
      if (ec) throw std::runtime_error("cannot read the TLS certificate " + options.tls_cert_file + ": " + ec.message());
      tls->use_private_key_file(options.tls_key_file, ssl::context::pem, ec);
      if (ec) throw std::runtime_error("cannot read the TLS key " + options.tls_key_file + ": " + ec.message());
      if (SSL_CTX_check_private_key(tls->native_handle()) != 1)
        throw std::runtime_error("the TLS key does not belong to the certificate " + options.tls_cert_file);
    }
  }

  // The acceptor runs on the first loop; each connection is accepted straight onto
  // the loop it will live on, and its session starts there.
  void Accept(ServerCore& core) {
    const std::size_t loop = loops.Pick();
    auto socket = std::make_shared<Socket>(loops.at(loop));
    acceptor.async_accept(*socket, [this, &core, socket, loop](beast::error_code ec) {
      if (ec) {
        if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
      } else {
        // Small request and event frames go out at once instead of waiting for the
        // peer's delayed acknowledgement.
        beast::error_code ignored;
        socket->set_option(tcp::no_delay(true), ignored);
        net::post(socket->get_executor(), [this, &core, socket, hold = loops.Hold(loop)]() mutable {
          Start(std::move(*socket), core, std::move(hold));
        });
      }
      Accept(core);
    });
  }

  // On the connection's loop.
  void Start(Socket socket, ServerCore& core, LoopHold hold) {
    if (tls) StartTls(std::move(socket), core, std::move(hold));
    else std::make_shared<HttpSession<PlainStream>>(PlainStream(std::move(socket)), core, registry, play, std::move(hold))->Run();
  }

  // HTTPS and WSS: the TLS handshake first (a peer gets 10 s for it), then the same
  // HTTP session as a plain connection has.
  void StartTls(Socket socket, ServerCore& core, LoopHold hold) {
    auto stream = std::make_shared<TlsStream>(std::move(socket), *tls);
    beast::get_lowest_layer(*stream).expires_after(std::chrono::seconds(10));
    stream->async_handshake(ssl::stream_base::server, [this, stream, &core, hold = std::move(hold)](beast::error_code ec) mutable {
      if (ec) return;  // not TLS, a bad certificate on its side, or too slow
      std::make_shared<HttpSession<TlsStream>>(std::move(*stream), core, registry, play, std::move(hold))->Run();
    });
  }

  // The core's timed work (held-back room lists) runs a few times a second.
  void ScheduleTick(ServerCore& core) {
    ticker.expires_after(kTickInterval);
    ticker.async_wait([this, &core](beast::error_code ec) {
      if (ec) return;
      core.Tick();
      ScheduleTick(core);
    });
  }

  static constexpr std::chrono::milliseconds kTickInterval{200};

  Options options;
  std::optional<ssl::context> tls;  // set when serving HTTPS and WSS
  IoContexts loops;
  tcp::acceptor acceptor;
  net::signal_set signals;
  net::steady_timer ticker;
  WsRegistry registry;
  PlayFiles play;
};

int HttpServer::DefaultThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

HttpServer::HttpServer(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}
HttpServer::~HttpServer() = default;

std::uint16_t HttpServer::Bind() {
  beast::error_code ec;
  auto address = net::ip::make_address(impl_->options.host, ec);
  if (ec) throw std::runtime_error("invalid listen address: " + impl_->options.host);
  tcp::endpoint ep(address, impl_->options.port);
  impl_->acceptor.open(ep.protocol(), ec);
  if (!ec) impl_->acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) impl_->acceptor.bind(ep, ec);
  if (!ec) impl_->acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) throw std::runtime_error("cannot listen on " + impl_->options.host + ":" +
                                   std::to_string(impl_->options.port) + ": " + ec.message());
  return impl_->acceptor.local_endpoint().port();
}

void HttpServer::Serve(ServerCore& core) {
  impl_->signals.add(SIGINT);
  impl_->signals.add(SIGTERM);
  impl_->signals.async_wait([this](beast::error_code ec, int) {
    if (!ec) Stop();
  });
  net::post(impl_->loops.first(), [this, &core] {
    impl_->Accept(core);
    impl_->ScheduleTick(core);
  });
  impl_->loops.Run();
  // Sign-ins still hashing and writes still waiting for their commit finish now,
  // while their sessions' loops still exist to take (and drop) their answers.
  core.WaitForHashes();
  core.database().Flush();
}

void HttpServer::Stop() {
  net::post(impl_->loops.first(), [this] {
    beast::error_code ec;
    impl_->acceptor.close(ec);
    impl_->signals.cancel(ec);
    impl_->ticker.cancel();
    if (impl_->options.on_stopping) std::exchange(impl_->options.on_stopping, nullptr)();
    // Every open WebSocket session closes on its own loop; the last one stops every
    // loop, so no client stays connected to a server that no longer serves.
    auto sessions = impl_->registry.TakeForStop();
    auto left = std::make_shared<std::atomic<std::size_t>>(sessions.size() + 1);
    auto done = [this, left] {
      if (--*left == 0) impl_->loops.StopAll();
    };
    for (auto& weak : sessions) {
      if (auto s = weak.lock()) s->Shutdown(done);
      else done();
    }
    done();
  });
}

bool ParseListenAddress(const std::string& text, std::string& host, std::uint16_t& port) {
  auto colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty()) host = "0.0.0.0";
  std::string p = text.substr(colon + 1);
  if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
  unsigned long v = std::stoul(p);
  if (v > 65535) return false;
  port = static_cast<std::uint16_t>(v);
  return true;
}

}  // namespace khela
