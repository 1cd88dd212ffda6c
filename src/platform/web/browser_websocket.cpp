// The transport to khela-server through the browser's own WebSocket. The page is the
// program's one thread: the browser calls the handlers between frames, and the
// connection queues what they deliver for the engine like any transport's.
//
// Links: "ws://" or "wss://" addresses as on the desktop (the page passes the address
// of the server that served it). The browser does the TLS and checks the certificate,
// so a WebSocketOptions' trust has no say here. A link that never opens reports Closed
// with Unreachable; one that drops after opening, LinkLost.
#include <emscripten/websocket.h>

#include <memory>
#include <string>

#include "platform/client/websocket_transport.h"
#include "platform/log/log.h"
#include "platform/services/service_error.h"

namespace khela {
namespace {

class BrowserWebSocket final : public Transport {
 public:
  explicit BrowserWebSocket(std::string url) : url_(std::move(url)) {}
  ~BrowserWebSocket() override {
    // Deleting the socket also drops its handlers: none reaches this object afterwards.
    if (socket_ > 0) {
      emscripten_websocket_close(socket_, 1000, "");
      emscripten_websocket_delete(socket_);
    }
  }

  void Start(FrameHandler onFrame, StateHandler onState) override {
    onFrame_ = std::move(onFrame);
    onState_ = std::move(onState);
    if (!ParseWebSocketAddress(url_)) return Finish(Error(ServiceError::Unreachable, "not a ws:// or wss:// address"));
    if (!emscripten_websocket_is_supported()) return Finish(Error(ServiceError::Unreachable, "this browser has no WebSocket"));
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = url_.c_str();
    attributes.protocols = nullptr;
    attributes.createOnMainThread = EM_TRUE;
    socket_ = emscripten_websocket_new(&attributes);
    if (socket_ <= 0) return Finish(Error(ServiceError::Unreachable, "the browser refused the address"));
    emscripten_websocket_set_onopen_callback(socket_, this, OnOpen);
    emscripten_websocket_set_onmessage_callback(socket_, this, OnMessage);
    emscripten_websocket_set_onerror_callback(socket_, this, OnError);
    emscripten_websocket_set_onclose_callback(socket_, this, OnClose);
  }

  bool Send(std::string frame) override {
    if (!open_ || closed_) return false;
    return emscripten_websocket_send_utf8_text(socket_, frame.c_str()) == EMSCRIPTEN_RESULT_SUCCESS;
  }

  void Close() override {
    if (closed_) return;
    if (socket_ > 0) emscripten_websocket_close(socket_, 1000, "");
    Finish(Error(ServiceError::LinkLost, "closed"));
  }

 private:
  static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* self) {
    auto* me = static_cast<BrowserWebSocket*>(self);
    if (me->closed_) return EM_TRUE;
    me->open_ = true;
    me->onState_(LinkState::Open, {});
    return EM_TRUE;
  }
  static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* e, void* self) {
    auto* me = static_cast<BrowserWebSocket*>(self);
    if (me->closed_ || !e->isText || e->numBytes == 0) return EM_TRUE;
    // Text frames arrive with a terminating zero counted in numBytes.
    me->onFrame_(std::string(reinterpret_cast<const char*>(e->data), e->numBytes - 1));
    return EM_TRUE;
  }
  static EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent*, void*) {
    return EM_TRUE;  // a close event follows, which says how the link ended
  }
  static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent*, void* self) {
    auto* me = static_cast<BrowserWebSocket*>(self);
    me->Finish(me->open_ ? Error(ServiceError::LinkLost, "the link dropped")
                         : Error(ServiceError::Unreachable, "the server could not be reached"));
    return EM_TRUE;
  }

  void Finish(const Error& why) {
    if (closed_) return;
    closed_ = true;
    open_ = false;
    if (onState_) onState_(LinkState::Closed, why);
  }

  std::string url_;
  EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
  FrameHandler onFrame_;
  StateHandler onState_;
  bool open_ = false;
  bool closed_ = false;
};

}  // namespace

std::optional<WebSocketAddress> ParseWebSocketAddress(std::string_view url) {
  return ParseLinkAddress(url, "ws", "wss", "/ws");
}

std::unique_ptr<Transport> MakeWebSocketTransport(std::string url, WebSocketOptions) {
  return std::make_unique<BrowserWebSocket>(std::move(url));
}

}  // namespace khela
