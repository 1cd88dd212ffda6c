/*
 * Splits a link into TLS flag, host, port and target, then judges whether it may go unencrypted.
 * ParseLinkAddress builds the LinkAddress or returns nullopt for a malformed one; RefusedPlainLink
 * takes that result and asks IsLoopbackHost about its host. Nothing here opens a connection.
 */
#include "platform/client/link_address.h"

#include <arpa/inet.h>

namespace khela {

std::optional<LinkAddress> ParseLinkAddress(std::string_view url, std::string_view plain, std::string_view secure,
                                            std::string_view default_target) {
  LinkAddress a;
  auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  std::string_view scheme = url.substr(0, scheme_end);
  if (scheme == secure) a.tls = true;
  else if (scheme != plain) return std::nullopt;
  url.remove_prefix(scheme_end + 3);
  // A query may follow the host without a slash: a host followed by ?x=1 ends at the question
  // mark, and its target becomes /?x=1 below.
  size_t slash = url.find_first_of("/?");
  std::string_view host_port = url.substr(0, slash);
  a.target = slash == std::string_view::npos ? std::string(default_target) : std::string(url.substr(slash));
  if (a.target.empty() || a.target == "/") a.target = std::string(default_target);
  if (a.target.front() == '?') a.target = "/" + a.target;
  std::string_view port;
  if (!host_port.empty() && host_port.front() == '[') {  // [::1]:7350
    size_t close = host_port.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    a.host = std::string(host_port.substr(1, close - 1));
    std::string_view rest = host_port.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port = rest.substr(1);
      if (port.empty()) return std::nullopt;
    }
  } else {
    // Without a colon, substr runs to the end and the whole text is the host.
    size_t colon = host_port.rfind(':');
    a.host = std::string(host_port.substr(0, colon));
    if (colon != std::string_view::npos) {
      port = host_port.substr(colon + 1);
      if (port.empty()) return std::nullopt;
    }
  }
  if (a.host.empty()) return std::nullopt;
  // An empty port passes this test and gets the scheme's default next.
  if (port.find_first_not_of("0123456789") != std::string_view::npos || port.size() > 5) return std::nullopt;
  a.port = port.empty() ? std::string(a.tls ? "443" : "80") : std::string(port);
  return a;
}

bool IsLoopbackHost(std::string_view host) {
  if (host == "localhost") return true;
  // inet_pton needs a terminated string, which a string_view does not promise.
  std::string text(host);
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

std::string RefusedPlainLink(const LinkAddress& a, std::string_view secure_scheme) {
  if (a.tls || IsLoopbackHost(a.host)) return "";
  return "refusing a plain link to " + a.host + ": only this machine is reached without TLS (use " +
         std::string(secure_scheme) + "://)";
}

}  // namespace khela
