// The socket front with one I/O loop per thread: connections spread over the loops,
// frames pushed from other threads (test threads and other loops) arrive whole and
// in order on every connection, and Stop closes the connections of every loop while
// pushes are still coming.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/core/metrics.h"
#include "server/core/server_core.h"
#include "server/http/http_server.h"
#include "server/http/io_contexts.h"
#include "support/test_server.h"

namespace khela {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using nlohmann::json;

constexpr int kLoops = 4;
constexpr int kConnections = 2 * kLoops;

// A blocking WebSocket client.
class Client {
 public:
  explicit Client(std::uint16_t port) : ws_(ioc_) {
    tcp::resolver r(ioc_);
    net::connect(ws_.next_layer(), r.resolve("127.0.0.1", std::to_string(port)));
    ws_.handshake("127.0.0.1", "/ws");
    ws_.text(true);
  }
  void Send(json request) { ws_.write(net::buffer(request.dump())); }
  json Next() {
    beast::flat_buffer b;
    ws_.read(b);
    return json::parse(beast::buffers_to_string(b.data()));
  }
  // The answer to request `id`; events before it are kept for Next.
  json Answer(int id) {
    while (true) {
      json f = Next();
      if (f.value("id", -1) == id) return f;
      early_.push_back(std::move(f));
    }
  }
  json NextEvent() {
    if (early_.empty()) return Next();
    json f = std::move(early_.front());
    early_.erase(early_.begin());
    return f;
  }
  // Reads (and drops) frames until the connection ends; returns how it ended, or
  // timed_out when it is still open after a minute (a hung server, not a speed).
  beast::error_code ReadUntilClosed() {
    beast::error_code result = net::error::timed_out;
    beast::flat_buffer b;
    std::function<void()> read = [&] {
      ws_.async_read(b, [&](beast::error_code ec, std::size_t) {
        if (ec) {
          result = ec;
          return;
        }
        b.consume(b.size());
        read();
      });
    };
    read();
    ioc_.restart();
    ioc_.run_for(std::chrono::minutes(1));
    return result;
  }

 private:
  net::io_context ioc_;
  websocket::stream<tcp::socket> ws_;
  std::vector<json> early_;
};

class IoLoopsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Answers on the loop that read the request: which thread that is, and the
    // connection's id for pushes.
    server.core().RegisterOp("probe.where", [](OpContext& ctx) {
      return json{{"connection", ctx.session().connection},
                  {"thread", std::hash<std::thread::id>()(std::this_thread::get_id())}};
    });
    // Pushes `count` numbered events to every connection listed, from this loop.
    server.core().RegisterOp("probe.spray", [](OpContext& ctx) {
      for (int seq = 0; seq < ctx.Arg("count").get<int>(); ++seq)
        for (const auto& to : ctx.Arg("to")) ctx.Push(to.get<ConnectionId>(), {{"event", "probe"}, {"from", ctx.StringArg("from")}, {"seq", seq}});
      return json::object();
    });
    HttpServer::Options o;
    o.port = 0;
    o.threads = kLoops;
    front = std::make_unique<HttpServer>(o);
    port = front->Bind();
    serving = std::thread([this] { front->Serve(server.core()); });
    for (int i = 0; i < kConnections; ++i) {
      clients.push_back(std::make_unique<Client>(port));
      clients.back()->Send({{"id", 1}, {"op", "probe.where"}});
      json where = clients.back()->Answer(1);
      ASSERT_EQ(where["ok"], true) << where.dump();
      ids.push_back(where["result"]["connection"]);
      threads.insert(where["result"]["thread"].get<std::size_t>());
    }
  }
  void TearDown() override {
    front->Stop();
    if (serving.joinable()) serving.join();
  }

  TestServer server;
  std::unique_ptr<HttpServer> front;
  std::thread serving;
  std::uint16_t port = 0;
  std::vector<std::unique_ptr<Client>> clients;
  std::vector<ConnectionId> ids;
  std::set<std::size_t> threads;
};

// Every loop serves connections; numbered events pushed at once from test threads
// and from every loop (a request on each connection pushing to all of them) reach
// every connection complete and, per sender, in the order they were pushed.
TEST_F(IoLoopsTest, PushesFromOtherThreadsArriveInOrderOnEveryLoop) {
  EXPECT_EQ(threads.size(), static_cast<std::size_t>(kLoops));
  constexpr int kPerSender = 200;
  constexpr int kPushers = 3;
  for (int c = 0; c < kConnections; ++c)
    clients[c]->Send({{"id", 2}, {"op", "probe.spray"}, {"from", "c" + std::to_string(c)}, {"to", ids}, {"count", kPerSender}});
  std::vector<std::thread> pushers;
  for (int p = 0; p < kPushers; ++p)
    pushers.emplace_back([&, p] {
      for (int seq = 0; seq < kPerSender; ++seq)
        for (ConnectionId to : ids) server.core().Push(to, {{"event", "probe"}, {"from", "t" + std::to_string(p)}, {"seq", seq}});
    });
  for (auto& t : pushers) t.join();
  for (int c = 0; c < kConnections; ++c) {
    EXPECT_EQ(clients[c]->Answer(2)["ok"], true);
    std::map<std::string, int> next;
    for (int n = 0; n < (kPushers + kConnections) * kPerSender; ++n) {
      json e = clients[c]->NextEvent();
      ASSERT_EQ(e["event"], "probe") << e.dump();
      int& expected = next[e["from"].get<std::string>()];
      ASSERT_EQ(e["seq"], expected) << "connection " << c << " from " << e["from"];
      ++expected;
    }
    EXPECT_EQ(next.size(), static_cast<std::size_t>(kPushers + kConnections));
  }
}

// Stop, with connections on every loop and pushes still arriving for them, closes
// every connection (the core's and the socket) and returns from Serve.
TEST_F(IoLoopsTest, StopClosesTheConnectionsOfEveryLoopDuringPushes) {
  ASSERT_EQ(server.core().metrics().connections(), kConnections);
  std::atomic<bool> pushing{true};
  std::thread pusher([&] {
    for (int seq = 0; pushing; ++seq)
      for (ConnectionId to : ids) server.core().Push(to, {{"event", "probe"}, {"from", "t"}, {"seq", seq}});
  });
  front->Stop();
  serving.join();
  EXPECT_EQ(server.core().metrics().connections(), 0);
  for (auto& c : clients) {
    beast::error_code ended = c->ReadUntilClosed();
    EXPECT_TRUE(ended == net::error::eof || ended == net::error::connection_reset || ended == websocket::error::closed)
        << ended.message();
  }
  pushing = false;
  pusher.join();
}

// Reads a Server-Sent Events stream (GET /db/<path>) to its end.
class SseClient {
 public:
  SseClient(std::uint16_t port, const std::string& path, const std::string& token) : sock_(ioc_) {
    tcp::resolver r(ioc_);
    net::connect(sock_, r.resolve("127.0.0.1", std::to_string(port)));
    std::string req = "GET /db/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n"
                      "Authorization: Bearer " + token + "\r\n\r\n";
    net::write(sock_, net::buffer(req));
    net::read_until(sock_, buf_, "\r\n\r\n");
    status_ = Take("\r\n\r\n").substr(0, 15);
  }
  // The data of the next event, or nullopt once the server has ended the stream.
  std::optional<json> Next() {
    beast::error_code ec;
    net::read_until(sock_, buf_, "\n\n", ec);
    if (ec) return std::nullopt;
    std::string event = Take("\n\n");
    return json::parse(event.substr(event.find("data: ") + 6));
  }
  const std::string& status() const { return status_; }

 private:
  // Takes the buffered text up to and with the first `end_mark`.
  std::string Take(const std::string& end_mark) {
    std::string text(net::buffers_begin(buf_.data()), net::buffers_end(buf_.data()));
    auto end = text.find(end_mark) + end_mark.size();
    buf_.consume(end);
    return text.substr(0, end);
  }
  net::io_context ioc_;
  tcp::socket sock_;
  net::streambuf buf_;
  std::string status_;
};

// An event stream on one loop, its changes made from another connection: a burst
// of writes arrives as events in order, and signing out ends the stream after the
// events already handed over.
TEST_F(IoLoopsTest, AnEventStreamGetsItsBurstInOrderThenEndsOnSignOut) {
  Client& writer = *clients.front();
  writer.Send({{"id", 3}, {"op", "auth.signUp"}, {"email", "sse@example.com"}, {"password", "secret1"}});
  json up = writer.Answer(3);
  ASSERT_EQ(up["ok"], true) << up.dump();
  const std::string node = "users/" + up["result"]["playerId"].get<std::string>() + "/Count";
  writer.Send({{"id", 4}, {"op", "db.set"}, {"path", node}, {"value", 0}});
  ASSERT_EQ(writer.Answer(4)["ok"], true);
  SseClient sse(port, node, up["result"]["token"]);
  ASSERT_EQ(sse.status(), "HTTP/1.1 200 OK");
  ASSERT_EQ(sse.Next().value_or(json())["value"], 0);
  constexpr int kWrites = 40;
  for (int i = 1; i <= kWrites; ++i) writer.Send({{"id", 100 + i}, {"op", "db.set"}, {"path", node}, {"value", i}});
  ASSERT_EQ(writer.Answer(100 + kWrites)["ok"], true);
  writer.Send({{"id", 5}, {"op", "auth.signOut"}});
  ASSERT_EQ(writer.Answer(5)["ok"], true);
  int last = 0;
  while (auto e = sse.Next()) {
    int v = (*e)["value"];
    EXPECT_GT(v, last) << "out of order";
    last = v;
  }
  EXPECT_EQ(last, kWrites);
}

// New connections go to the loop with the fewest open ones.
TEST(IoContextsTest, NewConnectionsGoToTheLeastLoadedLoop) {
  IoContexts loops(3);
  std::vector<std::size_t> picks;
  std::vector<std::shared_ptr<void>> holds;
  for (int i = 0; i < 3; ++i) {
    picks.push_back(loops.Pick());
    holds.push_back(loops.Hold(picks.back()));
  }
  EXPECT_EQ(std::set<std::size_t>(picks.begin(), picks.end()).size(), 3u);
  holds.push_back(loops.Hold(0));  // open connections: loop 0 two, loops 1 and 2 one each
  for (int i = 0; i < 4; ++i) EXPECT_NE(loops.Pick(), 0u);
  holds[std::find(picks.begin(), picks.end(), 1u) - picks.begin()].reset();  // loop 1's one closes
  EXPECT_EQ(loops.Load(1), 0u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(loops.Pick(), 1u);
}

}  // namespace
}  // namespace khela
