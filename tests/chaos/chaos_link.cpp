/*
 * Talks to the server in blocking JSON frames over a WebSocket on the loopback address. Send
 * numbers a request and Answer reads until that number comes back, so several links can have
 * requests under way at once. A failed send or read drops the link.
 */
#include "chaos_link.h"

namespace khela::chaos {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;
using nlohmann::json;

bool ChaosLink::Open(unsigned short port) {
  Close();
  try {
    auto ws = std::make_unique<beast::websocket::stream<tcp::socket>>(ioc_);
    tcp::resolver resolver(ioc_);
    net::connect(ws->next_layer(), resolver.resolve("127.0.0.1", std::to_string(port)));
    ws->handshake("127.0.0.1", "/ws");
    ws->text(true);
    ws_ = std::move(ws);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void ChaosLink::Close() {
  if (!ws_) return;
  beast::error_code ignored;
  ws_->next_layer().close(ignored);
  ws_.reset();
}

long long ChaosLink::Send(const std::string& op, json args) {
  if (!ws_) return 0;
  args["op"] = op;
  args["id"] = ++next_id_;
  beast::error_code ec;
  ws_->write(net::buffer(args.dump()), ec);
  if (ec) {
    Close();
    return 0;
  }
  return next_id_;
}

// An id of 0, from a failed Send, skips the loop and closes the link. Frames with other ids are
// discarded, so an answer read past here cannot be fetched later.
std::optional<json> ChaosLink::Answer(long long id) {
  while (ws_ && id != 0) {
    beast::flat_buffer buffer;
    beast::error_code ec;
    ws_->read(buffer, ec);
    if (ec) break;
    json frame = json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
    if (frame.is_object() && frame.contains("id") && frame["id"] == id) return frame;
  }
  Close();
  return std::nullopt;
}

std::optional<json> ChaosLink::Call(const std::string& op, json args) { return Answer(Send(op, std::move(args))); }

}  // namespace khela::chaos
