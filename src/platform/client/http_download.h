#pragma once
// HTTP/1.1 GET downloads ("https://host[:port]/path", or "http://" to this machine
// only) on a worker thread each, with the body streamed into a file or kept in
// memory. The server's certificate is verified against `trust` and the host name.
// Redirects are not followed.
#include "platform/client/tls_trust.h"
#include "platform/services/download.h"

namespace khela {

std::shared_ptr<Download> StartHttpDownload(const std::string& url, const std::string& file,
                                            const TlsTrust& trust = {});

}  // namespace khela
