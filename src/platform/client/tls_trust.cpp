/*
 * Fills in a client TLS context in place, setting the protocol floor and peer verification before
 * loading the trusted roots, and hands a loading failure back as text.
 */
#include "platform/client/tls_trust.h"

#include <boost/asio/ssl.hpp>

namespace khela {

std::string ConfigureClientTls(boost::asio::ssl::context& ctx, const TlsTrust& trust) {
  namespace ssl = boost::asio::ssl;
  ctx.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                  ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
  ctx.set_verify_mode(ssl::verify_peer);
  boost::system::error_code ec;
  // The error_code overloads turn an unreadable file into a message instead of an exception.
  if (trust.caFile.empty()) ctx.set_default_verify_paths(ec);
  else ctx.load_verify_file(trust.caFile, ec);
  if (ec) return "cannot load the trusted certificates" + (trust.caFile.empty() ? std::string() : " " + trust.caFile) +
                 ": " + ec.message();
  return "";
}

}  // namespace khela
