// End to end on a loopback port: a WebSocket client signs up and writes, curl
// reads the node over HTTP, an SSE stream sees a change, the server is killed
// with SIGKILL and restarted, and every acknowledged write is still there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/scratch_dir.h"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using nlohmann::json;
using khela::testing::ScratchDir;

// One khela-server process; its log (stderr) is read until the ready line.
class ServerProcess {
 public:
  // Starts the server on port 0, so the system picks a free port and tests never clash, then
  // blocks until the ready line gives that port. If the log ends without one, the constructor
  // still returns and port() stays 0, which callers check first.
  explicit ServerProcess(const std::filesystem::path& dir, std::vector<std::string> flags = {}) {
    std::vector<std::string> args = {KHELA_SERVER_BIN, "--listen", "127.0.0.1:0", "--data-dir", dir.string()};
    args.insert(args.end(), flags.begin(), flags.end());
    // These pointers lead into the strings of args, so args must stay unchanged until execv.
    // Building the list before the fork leaves the child nothing to allocate.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      // Only stderr goes into the pipe; stdout stays that of the test.
      dup2(fds[1], 2);
      close(fds[0]);
      close(fds[1]);
      execv(KHELA_SERVER_BIN, argv.data());
      // Reached only if execv fails. _exit skips the exit handlers and buffered output copied from
      // the test process; the parent then sees the log end with no ready line.
      _exit(127);
    }
    // The parent must drop its own write end: while it is open, fgets would never see the end of
    // the log, even after the server has died.
    close(fds[1]);
    log_ = fdopen(fds[0], "r");
    char line[512];
    while (fgets(line, sizeof line, log_)) {
      std::string l(line);
      auto at = l.find("ready on 127.0.0.1:");
      if (at != std::string::npos) {
        port_ = static_cast<unsigned short>(std::stoi(l.substr(at + 19)));
        break;
      }
    }
  }
  // Also covers a test that an ASSERT ended early: a server still running is killed and reaped
  // here.
  ~ServerProcess() {
    if (pid_ > 0) Kill(SIGKILL);
    if (log_) fclose(log_);
  }
  // Sends the signal and returns the wait status.
  int Kill(int sig) {
    kill(pid_, sig);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Marks the child as reaped, so the destructor sends nothing more. A kill with pid -1 would
    // signal every process this user may signal.
    pid_ = -1;
    return status;
  }
  // Reads to the end of the pipe, which comes once the server has closed its stderr, so call it
  // after Kill; on a running server it would block.
  std::string RestOfLog() {
    std::string out;
    char line[512];
    while (fgets(line, sizeof line, log_)) out += line;
    return out;
  }
  unsigned short port() const { return port_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  FILE* log_ = nullptr;
  unsigned short port_ = 0;
};

// A blocking, single-threaded client. Call pairs a request with its answer and drops other frames
// on the way, so a test that wants the events uses Send and Next instead. Network and parse errors
// are thrown and fail the test.
class WsClient {
 public:
  explicit WsClient(unsigned short port) : ws_(ioc_) {
    tcp::resolver r(ioc_);
    net::connect(ws_.next_layer(), r.resolve("127.0.0.1", std::to_string(port)));
    ws_.handshake("127.0.0.1", "/ws");
  }
  // Sends raw text and returns the next frame.
  json Raw(const std::string& text) {
    ws_.text(true);
    ws_.write(net::buffer(text));
    beast::flat_buffer b;
    ws_.read(b);
    return json::parse(beast::buffers_to_string(b.data()));
  }
  // Does not wait for the answer. The caller picks an id that Call's counter will not reach, and
  // reads the answer with Next.
  void Send(const std::string& op, json args, int id) {
    args["op"] = op;
    args["id"] = id;
    ws_.text(true);
    ws_.write(net::buffer(args.dump()));
  }
  json Next() {
    beast::flat_buffer b;
    ws_.read(b);
    return json::parse(beast::buffers_to_string(b.data()));
  }
  // Sends a ping; the pongs that come back are counted while frames are read.
  void Ping() {
    // The callback runs only inside a read, so a pong is not counted until a later Call, Raw or
    // Next. It sees pings and closes too, hence the check of the kind.
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
      if (kind == websocket::frame_type::pong) ++pongs_;
    });
    ws_.ping({});
  }
  int pongs() const { return pongs_; }
  json Call(const std::string& op, json args = json::object()) {
    args["op"] = op;
    args["id"] = ++id_;
    ws_.text(true);
    ws_.write(net::buffer(args.dump()));
    while (true) {
      beast::flat_buffer b;
      ws_.read(b);
      json f = json::parse(beast::buffers_to_string(b.data()));
      // Events carry no id, and operator[] would add a null one to the frame, so contains is asked
      // first.
      if (f.contains("id") && f["id"] == id_) return f;
    }
  }

 private:
  // Declared before the stream, which is built on it and must be destroyed before it.
  net::io_context ioc_;
  websocket::stream<tcp::socket> ws_;
  int id_ = 0;
  int pongs_ = 0;
};

// The arguments go through the shell, so callers may use quotes and redirections. The exit status
// is dropped: a failed connection shows up as empty output.
std::string Curl(const std::string& args) {
  std::string cmd = "curl -s " + args;
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

// Reads Server-Sent Events from GET /db/<path>.
class SseReader {
 public:
  // Writes the request by hand because the response stays open. Only the head is awaited, so a
  // refused request also constructs normally and shows its code in status().
  SseReader(unsigned short port, const std::string& target, const std::string& token) : sock_(ioc_) {
    tcp::resolver r(ioc_);
    net::connect(sock_, r.resolve("127.0.0.1", std::to_string(port)));
    std::string req = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n"
                      "Authorization: Bearer " + token + "\r\n\r\n";
    net::write(sock_, net::buffer(req));
    net::read_until(sock_, buf_, "\r\n\r\n");
    // read_until may have read beyond the blank line, into the first event. Everything is taken
    // out, and what follows the head is kept in rest_ for Next.
    std::string head = Take(buf_.size());
    status_ = head.substr(0, head.find("\r\n"));
    rest_ = head.substr(head.find("\r\n\r\n") + 4);
  }
  // The data of the next event.
  json Next() {
    // Events that came in one read wait in rest_: with two complete events there, the first call
    // returns one and the second needs no read.
    while (rest_.find("\n\n") == std::string::npos) {
      net::read_until(sock_, buf_, "\n\n");
      rest_ += Take(buf_.size());
    }
    std::string event = rest_.substr(0, rest_.find("\n\n"));
    rest_ = rest_.substr(rest_.find("\n\n") + 2);
    // Everything from the first "data: " (6 characters) to the end of the event is parsed, so the
    // data must be its last field.
    auto at = event.find("data: ");
    return json::parse(event.substr(at + 6));
  }
  const std::string& status() const { return status_; }

 private:
  std::string Take(std::size_t n) {
    // The copy has to come before consume, which gives up these bytes.
    std::string s(net::buffers_begin(buf_.data()), net::buffers_begin(buf_.data()) + n);
    buf_.consume(n);
    return s;
  }
  net::io_context ioc_;
  tcp::socket sock_;
  net::streambuf buf_;
  std::string status_, rest_;
};

TEST(ServerProcessTest, SignUpCurlSseKillAndRestart) {
  ScratchDir dir;
  // These outlive the first server's scope, so the second server can be checked against what the
  // first one confirmed.
  std::string token, player;
  int acked = 0;
  {
    ServerProcess server(dir.path());
    ASSERT_NE(server.port(), 0) << "no ready line";
    unsigned short port = server.port();
    EXPECT_NE(Curl("http://127.0.0.1:" + std::to_string(port) + "/health").find("ok"), std::string::npos);

    WsClient ws(port);
    json up = ws.Call("auth.signUp", {{"email", "e2e@example.com"}, {"password", "secret1"}});
    ASSERT_EQ(up["ok"], true) << up.dump();
    token = up["result"]["token"];
    player = up["result"]["playerId"];
    json rec = ws.Call("db.setRaw", {{"path", "users/" + player},
                                     {"json", R"({"Name":"E","Gmail":"e2e@example.com","PhoneNumber":"1","CoinData":"50"})"}});
    ASSERT_EQ(rec["ok"], true) << rec.dump();

    std::string body = Curl("-H 'Authorization: Bearer " + token + "' http://127.0.0.1:" + std::to_string(port) +
                            "/db/users/" + player);
    // With exceptions off, a body that is not JSON gives a discarded value, and the failure can
    // print the body.
    json node = json::parse(body, nullptr, false);
    ASSERT_FALSE(node.is_discarded()) << body;
    EXPECT_EQ(node["CoinData"], "50");
    EXPECT_EQ(node["Name"], "E");
    // No token this time. Curl prints just the body here, so the 401 is looked for in its text.
    EXPECT_NE(Curl("http://127.0.0.1:" + std::to_string(port) + "/db/users/" + player).find("401"), std::string::npos);

    SseReader refused(port, "/db/users/" + player + "/Name", "not-a-token");
    EXPECT_NE(refused.status().find("401"), std::string::npos) << refused.status();
    SseReader other(port, "/db/Admin/Code", token);
    EXPECT_NE(other.status().find("403"), std::string::npos) << other.status();
    SseReader sse(port, "/db/users/" + player + "/Name", token);
    EXPECT_NE(sse.status().find("200"), std::string::npos) << sse.status();
    // The first event carries the present value. It must be read before the write, or the next
    // check would see "E" instead of "Changed".
    EXPECT_EQ(sse.Next()["value"], "E");
    ASSERT_EQ(ws.Call("db.set", {{"path", "users/" + player + "/Name"}, {"value", "Changed"}})["ok"], true);
    EXPECT_EQ(sse.Next()["value"], "Changed");

    // Stops at the first refusal, so the acknowledged writes are exactly 1 to acked, without gaps.
    for (int i = 1; i <= 100; ++i) {
      json r = ws.Call("db.set", {{"path", "users/" + player + "/Writes/" + std::to_string(i)}, {"value", i}});
      if (r["ok"] != true) break;
      acked = i;
    }
    // SIGKILL cannot be caught, so the server gets no chance to save anything on its way out.
    int status = server.Kill(SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(status));
  }
  // Without this, a server that refused the first write would leave acked at 0 and the loop below
  // would check nothing.
  ASSERT_EQ(acked, 100);
  {
    ServerProcess server(dir.path());
    ASSERT_NE(server.port(), 0);
    std::string body = Curl("-H 'Authorization: Bearer " + token + "' http://127.0.0.1:" +
                            std::to_string(server.port()) + "/db/users/" + player);
    json node = json::parse(body, nullptr, false);
    ASSERT_FALSE(node.is_discarded()) << body;
    EXPECT_EQ(node["Name"], "Changed");
    // A lost write reads as null, which differs from i, and so fails here.
    for (int i = 1; i <= acked; ++i) EXPECT_EQ(node["Writes"][std::to_string(i)], i) << i;
    // The kept session survived both the kill and the restart; SIGTERM stops cleanly
    // with a WebSocket and an SSE stream still open.
    WsClient ws(server.port());
    ASSERT_EQ(ws.Call("auth.resume", {{"token", token}})["ok"], true);
    SseReader sse(server.port(), "/db/users/" + player + "/Name", token);
    EXPECT_EQ(sse.Next()["value"], "Changed");
    int status = server.Kill(SIGTERM);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(server.RestOfLog().find("khela-server stopped"), std::string::npos);
  }
}

// One write seen by many listeners of one connection queues all their events at
// once, and the server sends what is queued together: every event still arrives as
// its own whole message, in order, whatever its length form (7-bit, 16-bit and
// 64-bit lengths, small ones copied and large ones sent in place), with the
// server's answer to a ping among them.
TEST(ServerProcessTest, FramesQueuedTogetherArriveWholeAndInOrder) {
  ScratchDir dir;
  ServerProcess server(dir.path());
  ASSERT_NE(server.port(), 0);
  WsClient ws(server.port());
  json up = ws.Call("auth.signUp", {{"email", "burst@example.com"}, {"password", "secret1"}});
  ASSERT_EQ(up["ok"], true) << up.dump();
  const std::string base = "users/" + up["result"]["playerId"].get<std::string>() + "/B";
  // A WebSocket length takes the short form up to 125 bytes and the 16-bit form up to 65535. Each
  // message is its value plus the JSON around it: 65400 leaves 135 bytes for that, while 70000 is
  // over the limit by itself.
  const std::vector<std::size_t> sizes = {1, 20, 1000, 1900, 2100, 65400, 70000, 300000};
  std::vector<std::int64_t> listeners;
  json values = json::object();
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    json r = ws.Call("db.listen", {{"path", base + "/n" + std::to_string(i)}});
    ASSERT_EQ(r["ok"], true) << r.dump();
    listeners.push_back(r["result"]["listener"]);
    // Each value has its own letter and length, so a mixed-up or cut message cannot match
    // another's: n0 is one 'a', n2 is 1000 times 'c'.
    values["n" + std::to_string(i)] = std::string(sizes[i], static_cast<char>('a' + i));
  }
  // The last listener's first value follows its response: a round trip takes it in.
  ASSERT_EQ(ws.Call("db.get", {{"path", base}})["ok"], true);
  ws.Ping();
  // Call has used ids 1 to 10 by now (sign-up, eight listens, one get), so 1000 is free.
  ws.Send("db.update", {{"path", base}, {"values", values}}, 1000);
  bool answered = false;
  std::vector<std::int64_t> heard;
  // The answer may come before, between or after the events; the loop ends once it and eight
  // events are in.
  while (!answered || heard.size() < listeners.size()) {
    json f = ws.Next();
    if (f.value("id", json()) == 1000) {
      EXPECT_EQ(f["ok"], true) << f.dump();
      answered = true;
      continue;
    }
    ASSERT_EQ(f["event"], "db.value");
    std::int64_t id = f["listener"];
    // An unknown listener gives the position past the end, which the next check stops before it is
    // used.
    auto at = std::find(listeners.begin(), listeners.end(), id) - listeners.begin();
    ASSERT_LT(static_cast<std::size_t>(at), listeners.size()) << id;
    // EXPECT_TRUE instead of EXPECT_EQ keeps a failure from printing up to 300000 characters.
    EXPECT_TRUE(f["value"] == values["n" + std::to_string(at)]) << "listener " << id;
    heard.push_back(id);
  }
  EXPECT_EQ(heard, listeners);
  EXPECT_EQ(ws.pongs(), 1);
}

TEST(ServerProcessTest, BadInputOverTheSocketsLeavesThemUsable) {
  ScratchDir dir;
  ServerProcess server(dir.path());
  ASSERT_NE(server.port(), 0);
  std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  WsClient ws(server.port());
  // Raw, not Call: the server cannot read an id from this text and answers with a null one, for
  // which Call would wait forever.
  json bad = ws.Raw("{not json");
  EXPECT_EQ(bad["ok"], false);
  EXPECT_EQ(bad["code"], 400);
  EXPECT_TRUE(bad["id"].is_null());
  EXPECT_EQ(ws.Call("no.such.op")["code"], 404);
  EXPECT_EQ(ws.Call("db.get", {{"path", "users/x"}})["code"], 401);
  EXPECT_EQ(ws.Call("auth.signUp", {{"email", "s@example.com"}, {"password", "secret1"}})["ok"], true);
  // Over plain HTTP: unknown routes, oversized bodies and bad JSON are refused.
  EXPECT_EQ(Curl("-o /dev/null -w '%{http_code}' " + base + "/nowhere"), "404");
  // The body comes from /dev/null, so it is empty, which is not valid JSON.
  EXPECT_EQ(Curl("-o /dev/null -w '%{http_code}' -X POST -H 'Content-Type: application/json' --data-binary @- " + base +
                 "/auth/signin < /dev/null"),
            "400");
  std::string big = (dir.path() / "big.json").string();
  {
    FILE* f = fopen(big.c_str(), "w");
    std::string chunk(1 << 20, 'x');
    // Five chunks of 1048576 bytes make 5242880. The request below has no token, so its 413 shows
    // that size is refused before the missing sign-in.
    for (int i = 0; i < 5; ++i) fwrite(chunk.data(), 1, chunk.size(), f);
    fclose(f);
  }
  EXPECT_EQ(Curl("-o /dev/null -w '%{http_code}' -X PUT --data-binary @" + big + " " + base + "/db/users/x"), "413");
  std::string metrics = Curl(base + "/metrics");
  EXPECT_NE(metrics.find("khela_connections 1"), std::string::npos) << metrics;
  // Two 404s were given above, one over the WebSocket and one over HTTP; the expected 1 means that
  // this counter does not take both.
  EXPECT_NE(metrics.find("khela_errors_total{code=\"404\"} 1"), std::string::npos) << metrics;
  // The WebSocket still answers after all of that.
  EXPECT_EQ(ws.Call("auth.current")["result"]["email"], "s@example.com");
}

// Runs the server program to its end; returns its exit status and everything it printed.
std::pair<int, std::string> RunToEnd(const std::string& args) {
  // Joins stderr to stdout, since popen reads stdout alone. The reading lasts until the program
  // ends, so the arguments must be ones that make it exit.
  std::string cmd = std::string(KHELA_SERVER_BIN) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int status = pclose(p);
  // -1 stands for a program ended by a signal, which no real exit status can equal.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(ServerProcessTest, AtDebugEveryOpsOutcomeIsLoggedWithoutWhatItCarried) {
  for (const char* level : {"debug", "info"}) {
    SCOPED_TRACE(level);
    ScratchDir dir;
    ServerProcess server(dir.path(), {"--log-level", level});
    ASSERT_NE(server.port(), 0) << "no ready line";
    std::string player;
    {
      WsClient ws(server.port());
      json up = ws.Call("auth.signUp", {{"email", "quiet.player@example.com"}, {"password", "secret-77"}});
      ASSERT_EQ(up["ok"], true) << up.dump();
      player = up["result"]["playerId"];
      EXPECT_EQ(ws.Call("db.get", {{"path", "users/someone-else"}})["code"], 403);
    }
    EXPECT_EQ(WEXITSTATUS(server.Kill(SIGTERM)), 0);
    const std::string log = server.RestOfLog();
    const bool debug = std::string(level) == "debug";
    // Compared with debug, one line checks both runs: the entry must be there at debug and absent
    // at info.
    EXPECT_EQ(log.find("op auth.signUp: code 0 in ") != std::string::npos, debug) << log;
    EXPECT_EQ(log.find("op db.get: code 403 in ") != std::string::npos, debug) << log;
    for (const std::string& secret : {std::string("quiet.player"), std::string("secret-77"), player,
                                      std::string("someone-else")})
      EXPECT_EQ(log.find(secret), std::string::npos) << secret << "\n" << log;
  }
}

TEST(ServerProcessTest, HelpDescribesTheFlagsAndExitsZero) {
  auto [status, text] = RunToEnd("--help");
  EXPECT_EQ(status, 0) << text;
  for (const char* flag : {"--listen", "--data-dir", "--public-url", "127.0.0.1:7350"})
    EXPECT_NE(text.find(flag), std::string::npos) << flag << "\n" << text;
}

TEST(ServerProcessTest, ASecondServerOnTheSameFolderRefusesNamingTheFirst) {
  ScratchDir dir;
  ServerProcess first(dir.path());
  ASSERT_NE(first.port(), 0);
  // Port 0 again, so the refusal can only come from the shared folder and not from a taken port.
  auto [status, text] = RunToEnd("--listen 127.0.0.1:0 --data-dir " + dir.path().string());
  EXPECT_EQ(status, 1) << text;
  // execv keeps the process id that fork returned, so pid() is the number the server itself
  // reports.
  EXPECT_NE(text.find("in use by another khela-server (process " + std::to_string(first.pid()) + ")"),
            std::string::npos)
      << text;
  // The first one still serves.
  EXPECT_NE(Curl("http://127.0.0.1:" + std::to_string(first.port()) + "/health").find("ok"), std::string::npos);
}

}  // namespace
