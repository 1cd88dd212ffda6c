#pragma once
// The WebSocket transport to khela-server: "ws://host:port" or, over TLS,
// "wss://host:port" (path "/ws" unless the address names one). Its I/O runs on a
// worker thread of its own; it does not reconnect. A link that cannot be made reports
// Closed with ServiceError::Unreachable when nothing answered (refused, no route, name
// unknown, or no answer within the connect timeout), and with ServiceError::LinkRefused
// when the link itself was refused (TLS or handshake refused, a certificate that does
// not verify, a plain ws:// address of another machine, an address that does not
// parse); the message says which step failed and why. A link that drops later,
// or whose peer answers neither frames nor pings for 10 s, reports Closed with
// ServiceError::LinkLost.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/client/link_address.h"
#include "platform/client/tls_trust.h"
#include "platform/client/transport.h"

namespace khela {

struct WebSocketOptions {
  double connectTimeoutSeconds = 5.0;
  TlsTrust trust;  // for wss:// links
};

using WebSocketAddress = LinkAddress;
// Accepts "ws://host[:port][/path]" and "wss://..." (ports 80 and 443 by default, path
// "/ws" by default; an IPv6 host in brackets).
std::optional<WebSocketAddress> ParseWebSocketAddress(std::string_view url);

// An address that does not parse gives a transport that reports LinkRefused at Start.
std::unique_ptr<Transport> MakeWebSocketTransport(std::string url, WebSocketOptions options = {});

}  // namespace khela
