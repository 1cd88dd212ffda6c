// TLS in process: the socket front serving HTTPS and WSS with a certificate made now,
// the client's links and downloads verifying it, and the rule that plain links reach
// only this machine.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/client/http_download.h"
#include "platform/client/link_address.h"
#include "platform/client/service_connection.h"
#include "platform/client/websocket_transport.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "security/test_certificate.h"
#include "server/http/http_server.h"
#include "support/scratch_dir.h"
#include "support/test_server.h"

namespace khela::testing {
namespace {

// A front on a loopback port serving `server`'s core over TLS with `cert`.
class TlsFront {
 public:
  // Port 0 asks the system for a free port, which lets two fronts run side by side in one test.
  // The lambda holds `server` by reference, so the TestServer must outlive this front.
  TlsFront(TestServer& server, const TestCertificate& cert) {
    HttpServer::Options o;
    o.port = 0;
    o.tls_cert_file = cert.cert;
    o.tls_key_file = cert.key;
    front_ = std::make_unique<HttpServer>(o);
    // Binding before the thread starts means port() already holds the real port when the
    // constructor returns, and no client has to wait for Serve to learn it.
    port_ = front_->Bind();
    thread_ = std::thread([this, &server] { front_->Serve(server.core()); });
  }
  ~TlsFront() {
    // Stop has to come before the join: Serve runs on thread_, and a join without it would wait on
    // a loop nobody ended. Leaving the thread unjoined would end the process when its std::thread
    // is destroyed.
    front_->Stop();
    thread_.join();
  }
  std::uint16_t port() const { return port_; }

 private:
  std::unique_ptr<HttpServer> front_;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

class TlsTest : public ::testing::Test {
 protected:
  // good_ and other_ carry the same names, so a link that trusts the wrong one fails on the key
  // and not on the host. misnamed_ is the reverse: a client can trust its very file, yet it names
  // game.example and not the loopback address dialled.
  TlsTest()
      : good_(MakeTestCertificate(dir_.path(), "good", "IP:127.0.0.1,DNS:localhost")),
        other_(MakeTestCertificate(dir_.path(), "other", "IP:127.0.0.1,DNS:localhost")),
        misnamed_(MakeTestCertificate(dir_.path(), "misnamed", "DNS:game.example")) {}

  // Runs frames until `t` completes (answers come from the link's thread).
  template <typename T>
  bool Finish(const Task<T>& t) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!t.IsCompleted()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      // The connection was given this engine's dispatcher, so an answer that arrives on the link's
      // thread waits for a tick before the task completes. Sleeping here instead of ticking would
      // run into the deadline.
      engine_.Tick(1.0 / 60.0);
      std::this_thread::yield();
    }
    return true;
  }

  // Reconnecting is off so that a refused certificate ends the attempt instead of starting
  // another. The factory copies `url` and `link` because the connection may call it after this
  // function has returned.
  std::unique_ptr<ServiceConnection> Connect(const std::string& url, const std::string& ca) {
    ServiceConnectionOptions o;
    o.reconnect = false;
    WebSocketOptions link;
    link.trust.caFile = ca;
    return std::make_unique<ServiceConnection>(engine_.dispatcher(), [url, link] { return MakeWebSocketTransport(url, link); },
                                               o);
  }

  // Polls without ticking the engine, so the download must make its progress on another thread.
  // After 60 seconds it is returned even if unfinished, and the caller's checks then decide.
  static std::shared_ptr<Download> Fetch(const std::string& url, const std::string& ca) {
    auto d = StartHttpDownload(url, "", TlsTrust{ca});
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!d->done() && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
    return d;
  }

  // dir_ must stay declared ahead of the certificates: members are built in this order, and the
  // certificate files are written into its path.
  ScratchDir dir_;
  TestCertificate good_, other_, misnamed_;
  TestServer server_;
  Engine engine_;
};

// Over wss:// with the server's certificate trusted, sign-up, sign-in and reads work;
// the same server is refused when the trust is another certificate, the system's
// store, or the certificate names another host.
TEST_F(TlsTest, LinksVerifyTheServersCertificate) {
  TlsFront front(server_, good_);
  TlsFront misnamed_front(server_, misnamed_);
  const std::string port = std::to_string(front.port());
  struct Case {
    std::string url;
    std::string ca;
    bool opens;
  };
  // An empty `ca` leaves the choice of trust to the system's store. The last case trusts the same
  // certificate its front serves, so the mismatch of names is what is left to refuse it.
  const std::vector<Case> cases = {
      {"wss://127.0.0.1:" + port, good_.cert, true},
      {"wss://localhost:" + port, good_.cert, true},
      {"wss://127.0.0.1:" + port, other_.cert, false},
      {"wss://127.0.0.1:" + port, "", false},  // the system's store does not know it
      {"wss://127.0.0.1:" + std::to_string(misnamed_front.port()), misnamed_.cert, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new capture for each case keeps an earlier refusal's log line from satisfying a later
    // case.
    LogCapture log;
    auto link = Connect(c.url, c.ca);
    auto check = link->CheckDependencies();
    ASSERT_TRUE(Finish(check)) << c.url;
    EXPECT_EQ(check.Result() == DependencyStatus::Available, c.opens) << c.url << " trusting " << c.ca;
    if (!c.opens) {
      // The log says why at the default level, not that no server is running.
      EXPECT_TRUE(log.Contains("certificate verify failed", LogLevel::Warning)) << c.url << " trusting " << c.ca;
      EXPECT_FALSE(log.Contains("check that khela-server is running")) << c.url;
      continue;
    }
    // The cases share one server and its accounts, so each case that opens signs up under its own
    // address: tls1, then tls2.
    const std::string email = "tls" + std::to_string(++n) + "@example.com";
    auto up = link->CreateUserWithEmail(email, "secret-pass");
    ASSERT_TRUE(Finish(up));
    ASSERT_TRUE(up.IsCompletedSuccessfully()) << up.error().message;
    // Signing in over a second connection shows that the account lives on the server and not in
    // the first link's state; the equal userId proves both reached the same one.
    auto again = Connect(c.url, c.ca);
    auto in = again->SignInWithEmail(email, "secret-pass");
    ASSERT_TRUE(Finish(in));
    ASSERT_TRUE(in.IsCompletedSuccessfully()) << in.error().message;
    EXPECT_EQ(in.Result().userId, up.Result().userId);
  }
}

TEST_F(TlsTest, DownloadsVerifyTheServersCertificate) {
  TlsFront front(server_, good_);
  const std::string health = "https://127.0.0.1:" + std::to_string(front.port()) + "/health";
  auto ok = Fetch(health, good_.cert);
  ASSERT_FALSE(ok->failure()) << ok->failure()->message;
  std::vector<uint8_t> body = ok->body();
  EXPECT_EQ(std::string(body.begin(), body.end()), R"({"status":"ok"})");
  for (const std::string& ca : {other_.cert.string(), std::string()}) {
    auto refused = Fetch(health, ca);
    EXPECT_TRUE(refused->failure()) << "an untrusted certificate was accepted, trusting \"" << ca << "\"";
    // Verification comes before the request, so a refused download must not hand over even part of
    // an answer.
    EXPECT_TRUE(refused->body().empty());
  }
}

// Plain links go only to this machine; the refusal comes before any name lookup or
// connection, with a message that says why.
TEST(PlainLinks, ReachOnlyThisMachine) {
  struct Case {
    std::string host;
    bool loopback;
  };
  const std::vector<Case> hosts = {
      {"127.0.0.1", true}, {"127.8.9.10", true}, {"localhost", true}, {"::1", true},
      {"128.0.0.1", false}, {"10.1.2.3", false}, {"::2", false},   {"localhost.example", false},
      {"game.example", false}, {"0.0.0.0", false},
  };
  for (const auto& c : hosts) EXPECT_EQ(IsLoopbackHost(c.host), c.loopback) << c.host;

  for (const char* url : {"ws://game.example:7350", "ws://10.1.2.3:7350/ws", "ws://[2001:db8::1]:7350"}) {
    Error why;
    bool closed = false;
    auto t = MakeWebSocketTransport(url);
    // The callback writes to locals by reference. They are declared before `t`, so they outlive
    // the transport, and they can be read right after Start because the refusal is delivered
    // inside that call.
    t->Start([](std::string) {}, [&](LinkState state, const Error& e) {
      closed = state == LinkState::Closed;
      why = e;
    });
    EXPECT_TRUE(closed) << url;  // refused at once, on the calling thread
    EXPECT_NE(why.message.find("refusing a plain link"), std::string::npos) << url << ": " << why.message;
    EXPECT_FALSE(t->Send("{}"));
  }
  // A download reports the same refusal through failure() once done() is true, so this part waits
  // where the WebSocket part did not.
  auto d = StartHttpDownload("http://game.example/files/p/pic.png?token=secret", "");
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!d->done() && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
  ASSERT_TRUE(d->failure());
  EXPECT_NE(d->failure()->message.find("refusing a plain link"), std::string::npos) << d->failure()->message;
}

TEST(LinkAddresses, ParseSchemesPortsAndTargets) {
  struct Case {
    std::string url;
    bool ok;
    bool tls;
    std::string host, port, target;
  };
  // A missing port becomes 443 for wss, and a missing or bare "/" path becomes "/ws". Any other
  // path is kept, and a query with no path gets "/" in front: "?x=1" gives "/?x=1". An IPv6 host
  // loses its brackets. An empty host, an empty or non-numeric port, another scheme or an unclosed
  // bracket gives no address.
  const std::vector<Case> cases = {
      {"ws://127.0.0.1:7350", true, false, "127.0.0.1", "7350", "/ws"},
      {"wss://game.example", true, true, "game.example", "443", "/ws"},
      {"wss://game.example/", true, true, "game.example", "443", "/ws"},
      {"wss://[::1]:9/other", true, true, "::1", "9", "/other"},
      {"ws://h:1?x=1", true, false, "h", "1", "/?x=1"},
      {"ws://h:", false, false, "", "", ""},
      {"ws://:80", false, false, "", "", ""},
      {"ws://h:80a", false, false, "", "", ""},
      {"http://h:1", false, false, "", "", ""},
      {"wss://[::1", false, false, "", "", ""},
  };
  for (const auto& c : cases) {
    auto a = ParseWebSocketAddress(c.url);
    ASSERT_EQ(a.has_value(), c.ok) << c.url;
    if (!a) continue;
    EXPECT_EQ(a->tls, c.tls) << c.url;
    EXPECT_EQ(a->host, c.host) << c.url;
    EXPECT_EQ(a->port, c.port) << c.url;
    EXPECT_EQ(a->target, c.target) << c.url;
  }
}

// The front refuses to start on TLS files it cannot use.
TEST(TlsFrontFiles, AreCheckedAtStart) {
  ScratchDir dir;
  TestCertificate a = MakeTestCertificate(dir.path(), "a", "DNS:localhost");
  TestCertificate b = MakeTestCertificate(dir.path(), "b", "DNS:localhost");
  struct Case {
    std::string cert, key;
  };
  // In order: a certificate without a key, a key without a certificate, a file that does not
  // exist, a key that belongs to another certificate, and a key file in the certificate's place.
  const std::vector<Case> cases = {
      {a.cert, ""}, {"", a.key}, {(dir.path() / "missing.pem").string(), a.key}, {a.cert, b.key}, {a.key, a.key},
  };
  for (const auto& c : cases) {
    HttpServer::Options o;
    o.tls_cert_file = c.cert;
    o.tls_key_file = c.key;
    // The constructor itself must throw, before Bind, so that a bad pair never gets as far as
    // holding a port.
    EXPECT_THROW(HttpServer{o}, std::runtime_error) << c.cert << " / " << c.key;
  }
  // The matching pair is the control: without it, a constructor that threw on everything would
  // pass the cases above.
  HttpServer::Options fine;
  fine.tls_cert_file = a.cert;
  fine.tls_key_file = a.key;
  EXPECT_NO_THROW(HttpServer{fine});
}

}  // namespace
}  // namespace khela::testing
