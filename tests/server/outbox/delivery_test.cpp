// With a mail server or SMS gateway configured, the reset mail and the phone code
// are sent there (fake servers on loopback here) instead of the outbox folder, and
// a refused message fails the operation instead of passing as sent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/asio.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "server/core/server_core.h"
#include "server/program/core_assembly.h"

namespace khela {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using nlohmann::json;

// One read may pull in more than the line asked for; the surplus stays in `buf`, so every call on
// a connection must pass the same buffer or lose input. getline drops only the "\n", hence the
// separate step for "\r".
std::string ReadLine(tcp::socket& s, net::streambuf& buf) {
  net::read_until(s, buf, "\r\n");
  std::istream in(&buf);
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Accepts one connection on a free loopback port and runs `serve` on it.
class FakeServer {
 public:
  // Port 0 lets the system pick a free port, read back below for the URL. The acceptor already
  // listens when the constructor returns, so a client may connect before the thread reaches
  // accept.
  explicit FakeServer(std::function<void(tcp::socket&)> serve)
      : acceptor_(ioc_, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0)) {
    port_ = acceptor_.local_endpoint().port();
    thread_ = std::thread([this, serve] {
      tcp::socket s(ioc_);
      acceptor_.accept(s);
      // A client that hangs up makes the blocking reads throw, and an exception leaving a thread
      // function would end the whole test process.
      try {
        serve(s);
      } catch (const std::exception&) {
      }
    });
  }
  ~FakeServer() { Join(); }
  // Blocks until a client has connected and `serve` has returned. Tests call it before they look
  // at what was recorded, because the join orders the thread's writes before those reads. A second
  // call, as from the destructor, does nothing.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  unsigned short port() const { return port_; }

 private:
  net::io_context ioc_;
  tcp::acceptor acceptor_;
  unsigned short port_ = 0;
  std::thread thread_;
};

struct SmtpSeen {
  std::string from, rcpt, data;
};

void ServeSmtp(tcp::socket& s, SmtpSeen& seen) {
  net::streambuf buf;
  auto say = [&](const std::string& l) { net::write(s, net::buffer(l + "\r\n")); };
  say("220 fake mail");
  while (true) {
    std::string line = ReadLine(s, buf);
    // A line shorter than four characters gives a shorter verb, which falls through to the 502
    // answer.
    std::string verb = line.substr(0, 4);
    if (verb == "EHLO" || verb == "HELO") say("250 fake");
    else if (verb == "MAIL") { seen.from = line; say("250 ok"); }
    else if (verb == "RCPT") { seen.rcpt = line; say("250 ok"); }
    else if (verb == "DATA") {
      say("354 go on");
      // Mail text runs until a line holding a single dot; the lines are joined with "\n", so the
      // tests search it without caring about "\r\n".
      while (true) {
        std::string l = ReadLine(s, buf);
        if (l == ".") break;
        seen.data += l + "\n";
      }
      say("250 queued");
    } else if (verb == "QUIT") { say("221 bye"); return; }
    else say("502 no");
  }
}

struct HttpSeen {
  std::string head, body;
};

void ServeHttp(tcp::socket& s, HttpSeen& seen, int status) {
  net::streambuf buf;
  // read_until may return with part of the body already in the buffer, so what follows the blank
  // line is the start of the body.
  net::read_until(s, buf, "\r\n\r\n");
  std::string all(net::buffers_begin(buf.data()), net::buffers_end(buf.data()));
  auto end = all.find("\r\n\r\n");
  seen.head = all.substr(0, end);
  std::size_t length = 0;
  auto cl = seen.head.find("Content-Length: ");
  // The 16 skips "Content-Length: ", and stoul stops at the first character that is no digit. With
  // no such header, length stays 0 and nothing more is read.
  if (cl != std::string::npos) length = std::stoul(seen.head.substr(cl + 16));
  seen.body = all.substr(end + 4);
  buf.consume(buf.size());
  // Only the missing bytes are read: with length 50 and 20 already here, exactly 30. Asking for
  // more would wait on a client that is itself waiting for the reply.
  if (seen.body.size() < length)
    seen.body += [&] {
      std::string rest(length - seen.body.size(), '\0');
      net::read(s, net::buffer(rest));
      return rest;
    }();
  std::string reply = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  net::write(s, net::buffer(reply));
}

class DeliveryTest : public ::testing::Test {
 protected:
  DeliveryTest() {
    std::string t = (std::filesystem::temp_directory_path() / "khela-delivery-XXXXXX").string();
    // mkdtemp writes the unique name over the X characters in place, so it needs a writable
    // buffer.
    dir_ = mkdtemp(t.data());
  }
  ~DeliveryTest() override {
    // The connection goes before the core, and both before the folder they work in. The error_code
    // overload keeps a failed removal from throwing out of a destructor.
    conn_.reset();
    core_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Kept out of the constructor because a test knows its gateway's URL only once the fake server
  // has its port.
  void Start(DeliveryConfig d) {
    ServerConfig c;
    c.data_dir = dir_;
    c.minimum_password_cost = true;
    c.delivery = std::move(d);
    core_ = AssembleCore(c);
    conn_ = core_->Connect([this](std::string f) { last_ = json::parse(f); });
  }
  // Returns the newest frame received, so the answer has to arrive before Receive returns, and a
  // later frame replaces an earlier one.
  json Call(const std::string& op, json args) {
    args["op"] = op;
    args["id"] = ++id_;
    conn_->Receive(args.dump());
    return last_;
  }
  // is_empty throws for a path that does not exist, so this needs the folder to be there as well.
  bool OutboxEmpty(const std::string& kind) {
    return std::filesystem::is_empty(dir_ / "outbox" / kind);
  }

  std::filesystem::path dir_;
  std::unique_ptr<ServerCore> core_;
  std::shared_ptr<ServerConnection> conn_;
  json last_;
  int id_ = 0;
};

TEST_F(DeliveryTest, ResetMailGoesToTheMailServer) {
  // Declared before the server, so it is destroyed after the server's thread has been joined; that
  // thread writes to it by reference.
  SmtpSeen seen;
  FakeServer smtp([&](tcp::socket& s) { ServeSmtp(s, seen); });
  DeliveryConfig d;
  d.smtp_url = "smtp://127.0.0.1:" + std::to_string(smtp.port());
  d.smtp_from = "noreply@khela.example";
  Start(d);
  ASSERT_EQ(Call("auth.signUp", {{"email", "m@example.com"}, {"password", "secret1"}})["ok"], true);
  json r = Call("auth.sendPasswordReset", {{"email", "m@example.com"}});
  smtp.Join();
  EXPECT_EQ(r["ok"], true) << r.dump();
  EXPECT_NE(seen.from.find("<noreply@khela.example>"), std::string::npos) << seen.from;
  EXPECT_NE(seen.rcpt.find("<m@example.com>"), std::string::npos) << seen.rcpt;
  EXPECT_NE(seen.data.find("To: m@example.com"), std::string::npos) << seen.data;
  EXPECT_NE(seen.data.find("/auth/reset?token="), std::string::npos) << seen.data;
  EXPECT_TRUE(OutboxEmpty("mail"));
}

TEST_F(DeliveryTest, PhoneCodeGoesToTheGatewayAndSignsIn) {
  HttpSeen seen;
  FakeServer gateway([&](tcp::socket& s) { ServeHttp(s, seen, 200); });
  DeliveryConfig d;
  d.sms_url = "http://127.0.0.1:" + std::to_string(gateway.port()) + "/send";
  d.sms_token = "gw-token";
  Start(d);
  json r = Call("auth.phoneStart", {{"phone", "+8801711000000"}});
  gateway.Join();
  ASSERT_EQ(r["ok"], true) << r.dump();
  EXPECT_NE(seen.head.find("POST /send"), std::string::npos) << seen.head;
  EXPECT_NE(seen.head.find("Authorization: Bearer gw-token"), std::string::npos) << seen.head;
  json body = json::parse(seen.body);
  EXPECT_EQ(body["to"], "+8801711000000");
  std::string text = body["text"];
  // The 8 is the length of "code is ": from "code is 123456" this takes "123456". Signing in with
  // it shows that the code sent out is the one the server checks.
  std::string code = text.substr(text.find("code is ") + 8, 6);
  json acc = Call("auth.phoneVerify", {{"verificationId", r["result"]["verificationId"]}, {"code", code}});
  EXPECT_EQ(acc["ok"], true) << acc.dump();
  EXPECT_EQ(acc["result"]["playerId"], "+8801711000000");
  EXPECT_TRUE(OutboxEmpty("sms"));
}

TEST_F(DeliveryTest, ARefusedMessageFailsTheOperation) {
  HttpSeen seen;
  FakeServer gateway([&](tcp::socket& s) { ServeHttp(s, seen, 503); });
  DeliveryConfig d;
  d.sms_url = "http://127.0.0.1:" + std::to_string(gateway.port()) + "/send";
  Start(d);
  json r = Call("auth.phoneStart", {{"phone", "01711000000"}});
  gateway.Join();
  EXPECT_EQ(r["ok"], false);
  // The gateway's 503 reaches the caller as a 500, and the empty outbox shows that the message was
  // not filed there as a fallback.
  EXPECT_EQ(r["code"], 500);
  EXPECT_TRUE(OutboxEmpty("sms"));
}

TEST(DeliveryConfigTest, PlainHttpGatewayOnlyOnThisMachine) {
  EXPECT_TRUE(IsLoopbackUrl("http://127.0.0.1:9/x"));
  EXPECT_TRUE(IsLoopbackUrl("smtp://localhost:25"));
  EXPECT_TRUE(IsLoopbackUrl("http://[::1]:80/"));
  // Begins with the loopback address yet names another host, so comparing only the start of the
  // host would wrongly accept it.
  EXPECT_FALSE(IsLoopbackUrl("http://127.0.0.1.evil.example/"));
  EXPECT_FALSE(IsLoopbackUrl("http://gateway.example/send"));
  DeliveryConfig d;
  d.sms_url = "http://gateway.example/send";
  EXPECT_THROW(SendSmsGateway(d, "1", "x"), std::runtime_error);
}

}  // namespace
}  // namespace khela
