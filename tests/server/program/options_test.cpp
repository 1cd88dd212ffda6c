/*
 * Runs command lines through the server's option parser and checks both the outcome and the
 * options it fills in. Each parse gets a fresh options object, so a value left by an earlier one
 * cannot pass for a default. An outcome either lets the server run or stops it with a message and
 * an exit code: zero for help, nonzero for a refusal.
 */
#include "server/program/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace khela {
namespace {

ServerParseOutcome Parse(std::vector<const char*> args, ServerOptions& o) {
  // The parser expects argv as main gets it, with the program name first. `args` is a copy, so the
  // caller's list stays as it was.
  args.insert(args.begin(), "khela-server");
  return ParseServerOptions(static_cast<int>(args.size()), args.data(), o);
}

TEST(ServerOptions, ReadsEveryFlagAndKeepsDefaults) {
  ServerOptions given;
  auto r = Parse({"--listen", "0.0.0.0:9000", "--data-dir", "/srv/k", "--public-url", "https://k.example",
                  "--io-threads", "3", "--room-calls-per-second", "10", "--room-call-burst", "25",
                  "--duel-minimum", "400", "--seat-grace-seconds", "12.5"},
                 given);
  ASSERT_TRUE(r.run) << r.message;
  EXPECT_EQ(given.listen, "0.0.0.0:9000");
  EXPECT_EQ(given.data_dir, "/srv/k");
  EXPECT_EQ(given.public_url, "https://k.example");
  EXPECT_EQ(given.io_threads, 3);
  EXPECT_EQ(given.room_calls_per_second, 10);
  EXPECT_EQ(given.room_call_burst, 25);
  EXPECT_EQ(given.duel_minimum, 400);
  EXPECT_EQ(given.seat_grace_seconds, 12.5);

  ServerOptions plain;
  ASSERT_TRUE(Parse({}, plain).run);
  EXPECT_EQ(plain.listen, "127.0.0.1:7350");
  EXPECT_EQ(plain.data_dir, "khela-data");
  EXPECT_TRUE(plain.public_url.empty());
  EXPECT_EQ(plain.io_threads, 0);
  EXPECT_EQ(plain.room_calls_per_second, 60);
  EXPECT_EQ(plain.room_call_burst, 120);
  EXPECT_EQ(plain.duel_minimum, 250);
  EXPECT_EQ(plain.seat_grace_seconds, 30);
}

TEST(ServerOptions, HelpNamesEveryFlagWithItsDefaultAndExitsZero) {
  ServerOptions o;
  auto r = Parse({"--help"}, o);
  EXPECT_FALSE(r.run);
  EXPECT_EQ(r.exit_code, 0);
  for (const char* text : {"--listen", "127.0.0.1:7350", "--data-dir", "khela-data", "--public-url", "--help",
                           "--io-threads", "--room-calls-per-second", "--room-call-burst", "--duel-minimum", "--seat-grace-seconds", "admin publish-update",
                           "admin set-code"})
    EXPECT_NE(r.message.find(text), std::string::npos) << text << "\n" << r.message;
}

TEST(ServerOptions, RefusesWhatItDoesNotKnow) {
  // Covers unknown flags, stray words, flags missing their value, and numbers that are malformed
  // or too low. Zero is refused for the room call rate, though 0 is the default for the I/O
  // threads.
  const std::vector<std::vector<const char*>> cases = {
      {"--no-such-flag"}, {"--listen"}, {"stray"}, {"--data-dir"}, {"--io-threads", "-1"},
      {"--room-calls-per-second", "0"}, {"--room-call-burst", "many"}, {"--duel-minimum", "-1"},
      {"--seat-grace-seconds", "-1"}};
  for (const auto& args : cases) {
    ServerOptions o;
    auto r = Parse(args, o);
    SCOPED_TRACE(args[0]);
    EXPECT_FALSE(r.run);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_FALSE(r.message.empty());
  }
}

TEST(ServerOptions, ReceivingAccountsTakeOnlyAPhoneNumber) {
  struct Case {
    const char* value;
    bool taken;
  };
  // The longest number taken has 24 characters, spaces and plus included; one more digit is
  // refused. A plus without digits, a dash, a letter and a trailing newline are refused too.
  const Case cases[] = {
      {"01711000000", true}, {"+880 1711 000000", true}, {"+880 1711 0000 0000 0000", true},
      {"+880 1711 0000 0000 00000", false},
      {"", false},           {"+ ", false},              {"01711-000000", false},
      {"0171a", false},      {"0171\n", false},
  };
  for (const char* flag : {"--pay-to-bkash", "--pay-to-nagad"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(flag) + " '" + c.value + "'");
      ServerOptions o;
      auto r = Parse({flag, c.value}, o);
      EXPECT_EQ(r.run, c.taken) << r.message;
      // A taken number is stored exactly as typed, with its plus and spaces, in the field of the
      // flag that was given.
      if (c.taken) EXPECT_EQ(std::string(flag) == "--pay-to-bkash" ? o.pay_to_bkash : o.pay_to_nagad, c.value);
      else EXPECT_NE(r.exit_code, 0);
    }
  ServerOptions plain;
  ASSERT_TRUE(Parse({}, plain).run);
  EXPECT_TRUE(plain.pay_to_bkash.empty());
  EXPECT_TRUE(plain.pay_to_nagad.empty());
}

}  // namespace
}  // namespace khela
