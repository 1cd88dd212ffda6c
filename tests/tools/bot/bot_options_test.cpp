// khela-bot's command line: what it accepts, and every refusal with its reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bot_options.h"

namespace khela::bot {
namespace {

// Puts the program's name in front, as a real argv has it. The pointers are taken after the
// insert, which moves the strings, and stay valid through the call because args is this function's
// own copy.
BotParse Parse(std::vector<std::string> args, BotOptions& o) {
  args.insert(args.begin(), "khela-bot");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseBotOptions(static_cast<int>(argv.size()), argv.data(), o);
}

TEST(BotOptions, ReadsEveryFlag) {
  BotOptions o;
  // Values are chosen to show the form each flag takes: a fraction for the duration, zero for the
  // duel minimum, a flag without a value in the middle of the line.
  BotParse p = Parse({"--count", "20", "--mix", "duel=1,ads=3", "--duration", "30.5", "--seed", "9", "--server",
                      "ws://127.0.0.1:5000", "--data-dir", "/tmp/x", "--duel-minimum", "0", "--stake", "250",
                      "--max-spins", "3", "--plan", "board,duel,ads,referral,requests",
                      "--sms-outbox", "/tmp/x/server/outbox/sms", "--phone-share", "100", "--fixed-activity", "--log-level", "debug", "--ramp", "2", "--finish", "45"},
                     o);
  ASSERT_TRUE(p.run) << p.message;
  EXPECT_EQ(o.count, 20);
  EXPECT_EQ(o.mix.duel, 1);
  EXPECT_EQ(o.mix.board, 0);  // an activity the mix leaves out has no weight
  EXPECT_EQ(o.mix.ads, 3);
  EXPECT_DOUBLE_EQ(o.duration, 30.5);
  EXPECT_EQ(o.seed, 9u);
  EXPECT_EQ(o.server, "ws://127.0.0.1:5000");
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.duelMinimum, 0);
  EXPECT_EQ(o.stake, 250);
  EXPECT_EQ(o.maxSpins, 3);
  // The plan keeps the order it was written in, here board before duel.
  EXPECT_EQ(o.plan, (std::vector<Activity>{Activity::Board, Activity::Duel, Activity::Ads, Activity::Referral,
                                           Activity::Requests}));
  EXPECT_EQ(o.smsOutbox, "/tmp/x/server/outbox/sms");
  EXPECT_EQ(o.phoneShare, 100);
  EXPECT_TRUE(o.fixedActivity);
  EXPECT_EQ(o.logLevel, "debug");
  EXPECT_DOUBLE_EQ(o.ramp, 2);
  EXPECT_DOUBLE_EQ(o.finish, 45);
}

// Each case is one faulty command line and a part of the message it must give.
TEST(BotOptions, RefusesBadValuesWithTheReason) {
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  // Several cases sit next to a value the first test accepts: a phone share of 101 against 100, a
  // stake of 300 against 250. Trailing text ("3x"), a flag at the end with no value, an empty plan
  // entry and a mix whose weights are all zero are refused too.
  const Case cases[] = {
      {{"--count", "0"}, "--count: bad value"},
      {{"--count", "3x"}, "--count: bad value"},
      {{"--count"}, "--count needs a value"},
      {{"--mix", "duel=60,chess=40"}, "unknown activity \"chess\""},
      {{"--mix", "duel=-1"}, "\"duel=-1\" is not NAME=WEIGHT"},
      {{"--mix", "duel"}, "\"duel\" is not NAME=WEIGHT"},
      {{"--mix", "duel=0,board=0"}, "at least one activity"},
      {{"--mix", "duel=0,referral=0,requests=0"}, "at least one activity"},
      {{"--phone-share", "101"}, "--phone-share: bad value"},
      {{"--sms-outbox", ""}, "--sms-outbox: bad value"},
      {{"--plan", "duel,,board"}, "unknown activity \"\""},
      {{"--duration", "-1"}, "--duration: bad value"},
      {{"--stake", "300"}, "--stake: bad value"},
      {{"--log-level", "loud"}, "--log-level: bad value"},
      {{"--frobnicate", "1"}, "unknown option --frobnicate"},
  };
  for (const Case& c : cases) {
    BotOptions o;
    // The defaults, kept for comparison. In "duel=60,chess=40" the first entry is sound and the
    // second is not, so this checks that the 60 is not stored on its own.
    const BotOptions before = o;
    BotParse p = Parse(c.args, o);
    EXPECT_FALSE(p.run) << c.args[0];
    // Exit code 2 marks a refused command line; --help also runs nothing but exits with 0.
    EXPECT_EQ(p.exitCode, 2) << c.args[0];
    EXPECT_NE(p.message.find(c.said), std::string::npos) << p.message;
    // A refused mix leaves the one before.
    EXPECT_EQ(o.mix.duel, before.mix.duel);
    EXPECT_EQ(o.mix.board, before.mix.board);
  }
}

TEST(BotOptions, AMixNamesEveryActivityItWeighs) {
  BotOptions o;
  // Written in another order than the fields, and without board and ads, which must come out as 0.
  // The total is 5 + 0 + 0 + 3 + 2 = 10.
  BotParse p = Parse({"--mix", "referral=3,requests=2,duel=5"}, o);
  ASSERT_TRUE(p.run) << p.message;
  EXPECT_EQ(o.mix.duel, 5);
  EXPECT_EQ(o.mix.board, 0);
  EXPECT_EQ(o.mix.ads, 0);
  EXPECT_EQ(o.mix.referral, 3);
  EXPECT_EQ(o.mix.requests, 2);
  EXPECT_EQ(o.mix.Total(), 10);
}

TEST(BotOptions, HelpRunsNothingAndExitsZero) {
  BotOptions o;
  BotParse p = Parse({"--help"}, o);
  EXPECT_FALSE(p.run);
  EXPECT_EQ(p.exitCode, 0);
  // One known line of the usage text is enough to show that help was printed.
  EXPECT_NE(p.message.find("--count N"), std::string::npos);
}

}  // namespace
}  // namespace khela::bot
