#pragma once
// Plain HTTP/1.1 GET downloads ("http://host[:port]/path") on a worker thread each,
// with the body streamed into a file or kept in memory. Redirects are not followed.
#include "accounts/download.h"

namespace khela {

std::shared_ptr<Download> StartHttpDownload(const std::string& url, const std::string& file);

}  // namespace khela
