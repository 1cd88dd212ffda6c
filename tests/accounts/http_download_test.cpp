/*
 * Runs downloads over loopback TCP and checks how they end: with the bytes in memory, with the
 * bytes in a file, or with a failure. A test hands the address of a OneShotHttp to
 * StartHttpDownload and calls Wait before it looks at the result, because the transfer runs beside
 * the test. The server accepts a single connection, so a second download needs a second server.
 * The last test opens no socket and checks how the manifest address is derived from a server
 * address.
 */
#include "platform/client/http_download.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "accounts/connect_services.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/test_server.h"

namespace khela {
namespace {

// A one-shot HTTP server on a loopback port: answers the first request with `response`
// and records the request line.
class OneShotHttp {
 public:
  // Port 0 lets the system pick a free port, which getsockname reads back for url(). The socket
  // listens before the thread starts, so a client that connects straight after construction is
  // queued, not refused.
  explicit OneShotHttp(std::string response) : response_(std::move(response)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(fd_, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      char buf[4096];
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n > 0) request_.assign(buf, static_cast<size_t>(n));
      size_t sent = 0;
      while (sent < response_.size()) {
        // send may take only part of a large response, so the loop resumes at `sent`. MSG_NOSIGNAL
        // turns a client that hung up into an error return; without it SIGPIPE would end the whole
        // test program.
        ssize_t w = ::send(c, response_.data() + sent, response_.size() - sent, MSG_NOSIGNAL);
        if (w <= 0) break;
        sent += static_cast<size_t>(w);
      }
      ::close(c);
    });
  }
  // The shutdown wakes an accept that never got a client, as with the server that is built only
  // for its port. The thread must be joined before its member is destroyed, or std::terminate
  // runs.
  ~OneShotHttp() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  const std::string& request() const { return request_; }

 private:
  std::string response_, request_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// Waits for the worker thread's download (bounded by the download's own timeouts).
void Wait(const std::shared_ptr<Download>& d) {
  // At most 6000 naps of 5 ms, about 30 seconds. The ASSERT below leaves only this helper; the
  // calling test goes on.
  for (int i = 0; i < 6000 && !d->done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(d->done());
}

std::string Ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

TEST(HttpDownload, BodyInMemoryAndTheRequestedPath) {
  OneShotHttp server(Ok("{\"version\":\"1\"}"));
  auto d = StartHttpDownload(server.url("/files/update/manifest.json?token=abc"), "");
  Wait(d);
  ASSERT_FALSE(d->failure()) << d->failure()->message;
  std::vector<uint8_t> body = d->body();
  EXPECT_EQ(std::string(body.begin(), body.end()), "{\"version\":\"1\"}");
  EXPECT_EQ(d->progress(), 1.0f);
  // rfind with position 0 is a prefix test: the query string must reach the server unchanged.
  EXPECT_EQ(server.request().rfind("GET /files/update/manifest.json?token=abc HTTP/1.1\r\n", 0), 0u) << server.request();
}

TEST(HttpDownload, LargeBodyStreamsIntoTheFile) {
  std::string big(300 * 1024, '\0');
  // The low byte runs 3, 10, 17 and so on through all 256 values, so zeros and line ends are in
  // the body and a text-mode write or a stop at a zero would show.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + 3);
  OneShotHttp server(Ok(big));
  TempDir dir;
  std::string file = (dir.path() / "temp.apk").string();
  { std::ofstream(file) << "an older, longer file that must be replaced entirely........"; }
  auto d = StartHttpDownload(server.url("/pkg"), file);
  Wait(d);
  ASSERT_FALSE(d->failure()) << d->failure()->message;
  std::ifstream in(file, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got.size(), big.size());
  // Compared as a bool so that a mismatch does not print both 300 KB strings.
  EXPECT_TRUE(got == big);
  EXPECT_TRUE(d->body().empty());
}

TEST(HttpDownload, ErrorStatusAndNoServerFail) {
  OneShotHttp server("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
  auto d = StartHttpDownload(server.url("/missing"), "");
  Wait(d);
  ASSERT_TRUE(d->failure());
  EXPECT_EQ(d->failure()->code, 404);
  // A port nobody listens on (the one-shot server is gone once destroyed).
  std::string url;
  { OneShotHttp gone(""); url = gone.url("/x"); }
  auto refused = StartHttpDownload(url, "");
  Wait(refused);
  EXPECT_TRUE(refused->failure());
  // Names under .invalid never resolve, so this fails with or without a network.
  auto bad = StartHttpDownload("https://example.invalid/x", "");
  Wait(bad);
  EXPECT_TRUE(bad->failure());
}

TEST(DefaultUpdateAddress, TheServersHttpAddressWithTheManifestPath) {
  // ws becomes http and wss becomes https, a port is kept, and a trailing slash or /ws path gives
  // way to the manifest path.
  for (auto [server, address] : {std::pair{"http://127.0.0.1:7350", "http://127.0.0.1:7350/updates/manifest.json"},
                                 std::pair{"ws://host:1/", "http://host:1/updates/manifest.json"},
                                 std::pair{"ws://host:1/ws", "http://host:1/updates/manifest.json"},
                                 std::pair{"wss://game.example/ws/", "https://game.example/updates/manifest.json"}})
    EXPECT_EQ(DefaultUpdateAddress(server), address) << server;
}

}  // namespace
}  // namespace khela
