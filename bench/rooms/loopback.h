#pragma once
// What the loopback benchmarks share: the clock their latencies are read on, lobby
// limits without the flood guard (they measure the relay, not the guard), a blocking
// WebSocket link to the forked server, and the percentiles they report.
#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/rooms/lobby.h"

namespace khela::bench {

inline int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline rooms::LobbyLimits UnlimitedCalls() {
  rooms::LobbyLimits l;
  l.callsPerSecond = 1e12;
  l.callBurst = 1e12;
  return l;
}

// Connects `ws` to the server's socket front on loopback, without Nagle's delay, as a
// text link.
template <typename WebSocket>
void OpenLink(WebSocket& ws, uint16_t port) {
  namespace net = boost::asio;
  using tcp = net::ip::tcp;
  boost::beast::get_lowest_layer(ws).connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  boost::beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true));
  ws.handshake("127.0.0.1", "/ws");
  ws.text(true);
}

// Sends `req` under the next id and reads until its answer, skipping every other frame;
// the answer's result, or throws with the refusal.
template <typename WebSocket>
nlohmann::json BlockingRequest(WebSocket& ws, boost::beast::flat_buffer& buf, int64_t& nextId, nlohmann::json req) {
  req["id"] = ++nextId;
  ws.write(boost::asio::buffer(req.dump()));
  for (;;) {
    buf.clear();
    ws.read(buf);
    nlohmann::json f = nlohmann::json::parse(boost::beast::buffers_to_string(buf.data()));
    if (f.contains("id") && f["id"] == nextId) {
      if (!f.value("ok", false)) throw std::runtime_error(f.dump());
      return f["result"];
    }
  }
}

// The value at `percent` of `ns` (sorted here), in microseconds; 0 when there is none.
inline double PercentileUs(std::vector<int64_t>& ns, int percent) {
  if (ns.empty()) return 0;
  std::sort(ns.begin(), ns.end());
  return static_cast<double>(ns[std::min(ns.size() - 1, ns.size() * percent / 100)]) / 1e3;
}

}  // namespace khela::bench
