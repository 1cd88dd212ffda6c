#pragma once
// Whom the app's TLS links trust: the system's certificate store, or one file of CA
// certificates (`khela --ca FILE`). Every TLS link checks the peer's certificate
// against it and against the host name or address it dialled.
#include <string>

namespace boost::asio::ssl {
class context;
}

namespace khela {

struct TlsTrust {
  std::string caFile;  // PEM; empty: the system's store
};

// Sets up `ctx` for a client link: TLS 1.2 or later, the peer verified against
// `trust`. Returns "" or why the trust could not be loaded.
std::string ConfigureClientTls(boost::asio::ssl::context& ctx, const TlsTrust& trust);

}  // namespace khela
