// Sign-ups are not free money: new email accounts and phone codes are limited per
// client address and server-wide, on the server's clock, and a refusal makes nothing.
#include <functional>

#include "hostile_fixture.h"
#include "server/auth/address_limit.h"
#include "server/core/metrics.h"

namespace khela::testing {
namespace {

using Verdict = AddressLimit::Verdict;

TEST(AddressLimitTest, CountsEachAddressAndTheServerOnItsWindow) {
  AddressLimit limit(2, 3, 1000);  // 2 per address, 3 in all, per second
  struct Step {
    const char* address;
    std::int64_t at_ms;
    Verdict expected;
  };
  const std::vector<Step> steps = {
      {"a", 0, Verdict::Taken},
      {"a", 1, Verdict::Taken},
      {"a", 2, Verdict::AddressFull},  // counts nowhere: "b" still fits below
      {"b", 3, Verdict::Taken},
      {"c", 4, Verdict::ServerFull},
      {"", 5, Verdict::ServerFull},     // an in-process link counts server-wide
      {"a", 1000, Verdict::Taken},      // a's first (at 0) has left the window
      {"a", 1001, Verdict::Taken},      // and its second (at 1)
      {"a", 1002, Verdict::AddressFull},
      {"", 1003, Verdict::Taken},       // b's (at 3) has left: a@1000, a@1001 remain
      {"", 1004, Verdict::ServerFull},
  };
  for (const Step& s : steps)
    EXPECT_EQ(limit.Take(s.address, s.at_ms), s.expected) << "'" << s.address << "' at " << s.at_ms;
  EXPECT_EQ(limit.refused_by_address(), 2u);
  EXPECT_EQ(limit.refused_by_server(), 3u);
}

class SignUpLimitsTest : public HostileTest {
 protected:
  SignUpLimitsTest() {
    configure_ = [](ServerConfig& c) { c.sign_up_limits = SignUpLimits{2, 3, 2, 3}; };
    Reopen();
  }

  Client& From(const std::string& address) {
    clients_.push_back(std::make_unique<Client>(core(), address));
    return *clients_.back();
  }

  // The value of one /metrics sample ("name{labels}"), or -1.
  long long Sample(const std::string& name) {
    std::string m = core().metrics().Render();
    auto at = m.find("\n" + name + " ");
    return at == std::string::npos ? -1 : std::stoll(m.substr(at + name.size() + 2));
  }
};

TEST_F(SignUpLimitsTest, EmailSignUpsAndPhoneCodesStopPerAddressAndServerWide) {
  struct Kind {
    const char* name;
    // Attempt number i from a client; returns the error code (0: taken).
    std::function<int(Client&, int)> attempt;
    // Whether attempt i made its account or sent its code.
    std::function<bool(int)> made;
  };
  auto email = [](int i) { return "new" + std::to_string(i) + "@example.com"; };
  auto phone = [](int i) { return "+88017110000" + std::to_string(10 + i); };
  const std::vector<Kind> kinds = {
      {"email",
       [&](Client& c, int i) {
         json r = c.Send("auth.signUp", {{"email", email(i)}, {"password", "secret-pass"}});
         return r.value("ok", false) ? 0 : r.value("code", -1);
       },
       [&](int i) {
         return NewClient().Send("auth.signIn", {{"email", email(i)}, {"password", "secret-pass"}}).value("ok", false);
       }},
      {"phone",
       [&](Client& c, int i) {
         json r = c.Send("auth.phoneStart", {{"phone", phone(i)}});
         return r.value("ok", false) ? 0 : r.value("code", -1);
       },
       [&](int i) {
         for (const auto& sms : OutboxFiles("sms"))
           if (sms.find("To: " + phone(i) + "\n") != std::string::npos) return true;
         return false;
       }},
  };
  struct Step {
    const char* address;
    int code;  // 0: taken; 13: refused
  };
  const std::vector<Step> steps = {
      {"10.0.0.1", 0}, {"10.0.0.1", 0}, {"10.0.0.1", 13},  // the address's two
      {"10.0.0.2", 0}, {"10.0.0.3", 13},                   // the server's three
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(kind.attempt(From(steps[i].address), static_cast<int>(i)), steps[i].code) << "attempt " << i;
      EXPECT_EQ(kind.made(static_cast<int>(i)), steps[i].code == 0) << "attempt " << i;
    }
    std::string k = std::string("{kind=\"") + kind.name + "\",per=\"";
    EXPECT_EQ(Sample("khela_sign_up_limit" + k + "address\"}"), 2);
    EXPECT_EQ(Sample("khela_sign_up_limit" + k + "server\"}"), 3);
    EXPECT_EQ(Sample("khela_sign_up_refused_total" + k + "address\"}"), 1);
    EXPECT_EQ(Sample("khela_sign_up_refused_total" + k + "server\"}"), 1);
  }
  // An hour on, the first address may again.
  AdvanceMs(60 * 60 * 1000);
  for (const Kind& kind : kinds) EXPECT_EQ(kind.attempt(From("10.0.0.1"), 10), 0) << kind.name;
}

// The HTTP routes count the address the socket front saw, never a header a client
// writes, and a refusal says which limit it met.
TEST_F(SignUpLimitsTest, HttpCountsThePeerNotAForwardedHeader) {
  auto sign_up = [&](int i, const std::string& forwarded) {
    HttpRequest r;
    r.method = "POST";
    r.target = "/auth/signup";
    r.peer = "10.0.0.7";
    if (!forwarded.empty()) r.headers["x-forwarded-for"] = forwarded;
    r.body = json{{"email", "h" + std::to_string(i) + "@example.com"}, {"password", "secret-pass"}}.dump();
    return HandleHttp(core(), r);
  };
  EXPECT_EQ(sign_up(0, "").status, 200);
  EXPECT_EQ(sign_up(1, "10.9.9.1").status, 200);
  HttpResponse refused = sign_up(2, "10.9.9.2");
  json body = json::parse(refused.body);
  EXPECT_EQ(body.value("code", 0), 13) << refused.body;
  EXPECT_NE(body.value("message", "").find("address"), std::string::npos) << refused.body;
  // The link's own address is counted across WebSocket and HTTP alike.
  EXPECT_EQ(From("10.0.0.7").Code("auth.signUp", {{"email", "w@example.com"}, {"password", "secret-pass"}}), 13);
}

}  // namespace
}  // namespace khela::testing
