#pragma once
// The addresses the app links to: "ws://", "wss://", "http://" and "https://" with a
// host, an optional port and a target. Plain links (ws://, http://) reach only this
// machine: passwords, codes and session tokens travel only over TLS to anything else.
#include <optional>
#include <string>
#include <string_view>

namespace khela {

struct LinkAddress {
  bool tls = false;     // wss:// or https://
  std::string host;     // without the brackets of an IPv6 literal
  std::string port;     // the scheme's default when the address names none
  std::string target;   // path and query, "/" (or the caller's default) when absent
};

// Parses `url` when its scheme is `plain` or `secure` ("ws"/"wss", "http"/"https");
// an empty target becomes `default_target`.
std::optional<LinkAddress> ParseLinkAddress(std::string_view url, std::string_view plain, std::string_view secure,
                                            std::string_view default_target);

// "localhost", 127.0.0.0/8 and ::1, as written (names are not looked up).
bool IsLoopbackHost(std::string_view host);

// Why a link to `a` must not be made ("" when it may): a plain link to another machine.
std::string RefusedPlainLink(const LinkAddress& a, std::string_view secure_scheme);

}  // namespace khela
