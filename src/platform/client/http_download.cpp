// The only file of the accounts code that includes Boost.Beast.
#include "platform/client/http_download.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>

#include "platform/client/link_address.h"

#include "platform/services/service_error.h"

namespace khela {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;
namespace ssl = boost::asio::ssl;

constexpr auto kTimeout = std::chrono::seconds(30);
constexpr size_t kMaxMemoryBody = 16 * 1024 * 1024;

class HttpDownload final : public Download {
 public:
  float progress() const override { return progress_.load(); }
  bool done() const override { return done_.load(); }
  std::optional<Error> failure() const override {
    std::lock_guard lock(mu_);
    return failure_;
  }
  std::vector<uint8_t> body() const override {
    std::lock_guard lock(mu_);
    return body_;
  }

  void Run(const std::string& url, const std::string& file, const TlsTrust& trust) {
    std::optional<Error> failure;
    try {
      failure = Start(url, file, trust);
    } catch (const std::exception& e) {
      failure = Error(ServiceError::Unreachable, e.what());
    }
    {
      std::lock_guard lock(mu_);
      failure_ = failure;
    }
    done_.store(true);
  }

 private:
  std::optional<Error> Start(const std::string& url, const std::string& file, const TlsTrust& trust) {
    auto address = ParseLinkAddress(url, "http", "https", "/");
    if (!address) return Error(ServiceError::InvalidArgument, "not an http:// or https:// address: " + url);
    // A plain link reaches only this machine: a download address may carry a token.
    if (std::string why = RefusedPlainLink(*address, "https"); !why.empty()) return Error(ServiceError::Unreachable, why);
    boost::asio::io_context io;
    tcp::resolver resolver(io);
    if (!address->tls) {
      beast::tcp_stream stream(io);
      stream.expires_after(kTimeout);
      stream.connect(resolver.resolve(address->host, address->port));
      return Fetch(stream, *address, file);
    }
    ssl::context ctx(ssl::context::tls_client);
    if (std::string why = ConfigureClientTls(ctx, trust); !why.empty()) return Error(ServiceError::Unreachable, why);
    beast::ssl_stream<beast::tcp_stream> stream(io, ctx);
    boost::system::error_code ec;
    boost::asio::ip::make_address(address->host, ec);
    if (ec) SSL_set_tlsext_host_name(stream.native_handle(), address->host.c_str());  // a name, not an address
    stream.set_verify_callback(ssl::host_name_verification(address->host));
    beast::get_lowest_layer(stream).expires_after(kTimeout);
    beast::get_lowest_layer(stream).connect(resolver.resolve(address->host, address->port));
    stream.handshake(ssl::stream_base::client);
    return Fetch(stream, *address, file);
  }

  template <class Stream>
  std::optional<Error> Fetch(Stream& stream, const LinkAddress& address, const std::string& file) {
    const std::string host = address.host.find(':') != std::string::npos ? "[" + address.host + "]" : address.host;
    http::request<http::empty_body> request(http::verb::get, address.target, 11);
    request.set(http::field::host, host);
    request.set(http::field::user_agent, "khela");
    beast::get_lowest_layer(stream).expires_after(kTimeout);
    http::write(stream, request);

    beast::flat_buffer buffer;
    http::response_parser<http::buffer_body> parser;
    parser.body_limit(boost::none);
    beast::get_lowest_layer(stream).expires_after(kTimeout);
    http::read_header(stream, buffer, parser);
    const unsigned status = parser.get().result_int();
    if (status < 200 || status > 299) return Error(static_cast<int>(status), "HTTP status " + std::to_string(status));
    // 0 while the server does not say how big the body is.
    const uint64_t total = parser.content_length() ? *parser.content_length() : 0;

    std::ofstream out;
    if (!file.empty()) {
      out.open(file, std::ios::binary | std::ios::trunc);
      if (!out) return Error(ServiceError::InvalidArgument, "cannot write " + file);
    }
    uint64_t received = 0;
    char chunk[64 * 1024];
    while (!parser.is_done()) {
      parser.get().body().data = chunk;
      parser.get().body().size = sizeof chunk;
      beast::error_code ec;
      beast::get_lowest_layer(stream).expires_after(kTimeout);
      http::read(stream, buffer, parser, ec);
      if (ec && ec != http::error::need_buffer) return Error(ServiceError::LinkLost, ec.message());
      size_t got = sizeof chunk - parser.get().body().size;
      received += got;
      if (file.empty()) {
        std::lock_guard lock(mu_);
        if (body_.size() + got > kMaxMemoryBody) return Error(413, "body too large");
        body_.insert(body_.end(), chunk, chunk + got);
      } else {
        out.write(chunk, static_cast<std::streamsize>(got));
        if (!out) return Error(ServiceError::InvalidArgument, "cannot write " + file);
      }
      if (total > 0) progress_.store(static_cast<float>(static_cast<double>(received) / static_cast<double>(total)));
    }
    if (out.is_open()) {
      out.close();
      if (!out) return Error(ServiceError::InvalidArgument, "cannot write " + file);
    }
    progress_.store(1.0f);
    beast::error_code ignored;
    beast::get_lowest_layer(stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
    return std::nullopt;
  }

  std::atomic<float> progress_{0};
  std::atomic<bool> done_{false};
  mutable std::mutex mu_;
  std::optional<Error> failure_;
  std::vector<uint8_t> body_;
};

}  // namespace

std::shared_ptr<Download> StartHttpDownload(const std::string& url, const std::string& file, const TlsTrust& trust) {
  auto download = std::make_shared<HttpDownload>();
  // The thread holds its own reference: the download finishes even when nobody polls it.
  std::thread([download, url, file, trust] { download->Run(url, file, trust); }).detach();
  return download;
}

}  // namespace khela
