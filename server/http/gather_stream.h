#pragma once
// The layer between a WebSocket stream and its socket (plain or TLS) that sends
// everything queued for one connection in one socket write.
//
// The session adds its outgoing text messages here directly (AddText): they are
// framed in place (unmasked, unfragmented, as a server sends them) and referenced,
// not copied, when large. The WebSocket stream's own writes (pings, pongs, the
// close frame) pass through async_write_some: their bytes are copied into the same
// queue, in the order they came, and the write completes at once. Whatever is
// queued while a socket write is on its way goes out together in the next one, so
// a burst of frames to one connection costs one write, not one per frame.
//
// Everything runs on the session's loop. The queue's state is shared with the
// write in flight, so a session that goes away mid-write leaves nothing dangling.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/core/outgoing_frame.h"

namespace khela {

// Writes the header of an unmasked final text frame of `size` payload bytes into
// `out` and returns its length (2, 4 or 10 bytes).
std::size_t WebSocketTextHeader(std::size_t size, unsigned char out[10]);

template <class Next>
class GatherStream {
 public:
  using next_layer_type = Next;
  using executor_type = typename Next::executor_type;
  // Called on the session's loop after each socket write with its error (none: success) and
  // the payload bytes of the messages it carried (added by AddText).
  using WrittenFn = std::function<void(boost::beast::error_code, std::size_t)>;

  template <class... Args>
  explicit GatherStream(Args&&... args) : next_(std::forward<Args>(args)...) {
    state_->next = &next_;
  }
  ~GatherStream() { state_->next = nullptr; }
  GatherStream(GatherStream&&) = delete;

  Next& next_layer() { return next_; }
  const Next& next_layer() const { return next_; }
  executor_type get_executor() noexcept { return next_.get_executor(); }

  void OnWritten(WrittenFn fn) { state_->written = std::move(fn); }

  // Queues one text message; it goes out with the next write (Kick starts one).
  void AddText(OutgoingFrame frame) {
    Piece p;
    p.header.resize(10);
    p.header.resize(WebSocketTextHeader(frame.size(), reinterpret_cast<unsigned char*>(p.header.data())));
    state_->queued_payload += frame.size();
    p.frame = std::move(frame);
    state_->queue.push_back(std::move(p));
  }

  // Starts a socket write of everything queued, unless one is on its way (what is
  // queued then follows it). `keep` is held until the queue is empty and written.
  void Kick(std::shared_ptr<void> keep = nullptr) {
    if (keep) state_->keep = std::move(keep);
    State::Start(state_);
  }

  // A socket write failed: every later write fails at once with its error.
  bool failed() const { return static_cast<bool>(state_->error); }
  // A socket write is on its way (its handler, and the hold Kick was given, still
  // outstanding).
  bool writing() const { return state_->writing; }

  template <class Buffers, class Handler>
  auto async_read_some(const Buffers& buffers, Handler&& handler) {
    return next_.async_read_some(buffers, std::forward<Handler>(handler));
  }

  template <class Buffers, class Handler>
  auto async_write_some(const Buffers& buffers, Handler&& handler) {
    return boost::asio::async_initiate<Handler, void(boost::beast::error_code, std::size_t)>(
        [this](auto h, const Buffers& b) {
          boost::beast::error_code ec = state_->error;
          std::size_t n = 0;
          if (!ec) {
            n = boost::asio::buffer_size(b);
            Piece p;
            p.header.resize(n);
            boost::asio::buffer_copy(boost::asio::buffer(p.header), b);
            state_->queue.push_back(std::move(p));
            State::Start(state_);
          }
          boost::asio::post(next_.get_executor(), boost::beast::bind_front_handler(std::move(h), ec, n));
        },
        handler, buffers);
  }

 private:
  // One message, or bytes of the WebSocket stream's own (then `frame` is empty).
  struct Piece {
    std::string header;
    OutgoingFrame frame;
  };
  // Payloads up to this size are copied into the write's one contiguous buffer;
  // larger ones are sent from where they are.
  static constexpr std::size_t kCopyBelow = 2048;

  struct State {
    Next* next = nullptr;  // null once the stream is gone
    std::vector<Piece> queue;
    std::size_t queued_payload = 0;
    std::vector<Piece> flying;  // held until their write completes
    std::size_t flying_payload = 0;
    std::string flat;
    std::vector<boost::asio::const_buffer> buffers;
    bool writing = false;
    boost::beast::error_code error;
    WrittenFn written;
    std::shared_ptr<void> keep;

    static void Start(const std::shared_ptr<State>& s) {
      if (s->writing) return;
      // Nothing more to write (or no way to): the hold on the session ends here.
      if (s->queue.empty() || s->error || !s->next) {
        if (s->error) s->queue.clear();
        s->keep.reset();
        return;
      }
      s->writing = true;
      s->flying.swap(s->queue);
      s->flying_payload = s->queued_payload;
      s->queued_payload = 0;
      s->Gather();
      boost::asio::async_write(*s->next, s->buffers, [s](boost::beast::error_code ec, std::size_t) {
        s->writing = false;
        s->flying.clear();
        s->buffers.clear();
        if (ec) s->error = ec;
        if (s->written) s->written(ec, s->flying_payload);
        Start(s);
      });
    }

    // Lays out the flying pieces: small ones copied back to back into `flat`,
    // large payloads as buffers of their own between them.
    void Gather() {
      std::size_t copied = 0;
      for (const auto& p : flying) {
        copied += p.header.size();
        if (p.frame.size() < kCopyBelow) copied += p.frame.size();
      }
      flat.clear();
      flat.reserve(copied);  // no reallocation below: buffers point into it
      buffers.clear();
      std::size_t run = 0;  // start of the copied bytes not yet in `buffers`
      auto close_run = [&] {
        if (flat.size() > run) buffers.emplace_back(flat.data() + run, flat.size() - run);
        run = flat.size();
      };
      for (const auto& p : flying) {
        flat += p.header;
        if (p.frame.size() < kCopyBelow) {
          flat += p.frame.head;
          if (p.frame.body) flat += *p.frame.body;
          continue;
        }
        close_run();
        if (!p.frame.head.empty()) buffers.emplace_back(p.frame.head.data(), p.frame.head.size());
        if (p.frame.body && !p.frame.body->empty()) buffers.emplace_back(p.frame.body->data(), p.frame.body->size());
      }
      close_run();
    }
  };

  Next next_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The WebSocket stream ends a connection through its next layer: the socket's own
// teardown (TCP shutdown, or the TLS goodbye) does it.
template <class Next>
void teardown(boost::beast::role_type role, GatherStream<Next>& s, boost::beast::error_code& ec) {
  using boost::beast::websocket::teardown;
  teardown(role, s.next_layer(), ec);
}

template <class Next, class Handler>
void async_teardown(boost::beast::role_type role, GatherStream<Next>& s, Handler&& handler) {
  using boost::beast::websocket::async_teardown;
  async_teardown(role, s.next_layer(), std::forward<Handler>(handler));
}

}  // namespace khela
