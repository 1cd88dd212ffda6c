/*
 * Turns the command line into filled options, or into a message and an exit status for the caller
 * to print. One pass over the arguments stops at the first bad one; the two list options go to
 * their own parsers, which build a local result and assign it only on success. Numbers are written
 * straight into the options before their range is checked, so after a failure the options may be
 * half changed and the caller must look at the run flag first.
 */
#include "bot_options.h"

#include <charconv>
#include <string_view>

namespace khela::bot {

namespace {

// The defaults in parentheses are typed by hand and must be kept in step with the initializers of
// BotOptions and ActivityMix.
constexpr const char* kUsage =
    "khela-bot: bot players for khela-server, built from the game's own scenes.\n"
    "Usage: khela-bot [options]\n"
    "  --count N            bots in this process, each with its own connection, account and folder (1)\n"
    "  --mix duel=W,board=W,ads=W,referral=W,requests=W\n"
    "                       how the bots share their time (duel=60,board=30,ads=10,referral=2,requests=0);\n"
    "                       a referral claims another bot's code, requests files a deposit or withdrawal\n"
    "  --plan A,B,...       every bot plays these activities in order, then the run ends\n"
    "  --duration S         seconds to run; 0 runs until interrupted (60)\n"
    "  --seed N             the seed every bot's choices come from (1)\n"
    "  --server URL         the khela-server to play on (ws://127.0.0.1:8080)\n"
    "  --data-dir DIR       bot N keeps its account in DIR/bot-N (khela-bot-data)\n"
    "  --duel-minimum N     coins the server needs for a duel seat (250)\n"
    "  --stake N            stake of the board matches: 100, 250 or 500 (100)\n"
    "  --max-spins N        most spins a bot takes in a duel before asking to stop (6)\n"
    "  --sms-outbox DIR     the server's outbox/sms folder: bots may sign up by phone, reading their code there\n"
    "  --phone-share P      per cent of the bots that sign up by phone when --sms-outbox is given (50)\n"
    "  --fixed-activity     bot i keeps to the i-th activity of the mix\n"
    "  --finish S           seconds a bot in a match or lobby has after the duration (120)\n"
    "  --ramp S             seconds over which the bots join one after another (0)\n"
    "  --progress S         seconds between progress lines (5)\n"
    "  --log-level L        the game's own log lines on stderr: debug, info, warning, error (warning)\n"
    "Exit status: 0 when no bot met an error a player would have seen, 1 otherwise, 2 for bad options.\n";

// Succeeds only when the whole text is one number that fits T: empty text, a leading space or plus
// sign, and overflow fail. "12x" fails too, but out already holds 12 by then.
template <typename T>
bool Number(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// std::stod throws on text without a number and on overflow, which the catch turns into false. It
// stops at the first character it can't use, so "1.5s" gives used 3 against a size of 4 and is
// refused.
bool Seconds(const std::string& text, double& out) {
  try {
    size_t used = 0;
    out = std::stod(text, &used);
    return used == text.size() && out >= 0;
  } catch (...) {
    return false;
  }
}

// The activity of a name, or false.
bool ActivityOf(std::string_view name, Activity& out) {
  // A new activity has to be added to this list as well as to ActivityName, or its name stays
  // unknown to both --mix and --plan.
  for (Activity a : {Activity::Duel, Activity::Board, Activity::Ads, Activity::Referral, Activity::Requests})
    if (name == ActivityName(a)) {
      out = a;
      return true;
    }
  return false;
}

constexpr const char* kKnown = " (duel, board, ads, referral, requests)";

}  // namespace

const char* ActivityName(Activity activity) {
  switch (activity) {
    case Activity::Duel: return "duel";
    case Activity::Board: return "board";
    case Activity::Ads: return "ads";
    case Activity::Referral: return "referral";
    case Activity::Requests: return "requests";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

// Activities left out get weight 0, not their default: "duel=3,ads=1" turns board and referral off
// and gives duels 3 of 4 draws. A repeated name keeps its last weight, and a trailing comma is
// accepted.
bool ParseMix(const std::string& text, ActivityMix& mix, std::string& error) {
  ActivityMix parsed{0, 0, 0, 0, 0};
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    const size_t eq = item.find('=');
    int weight = -1;
    // The npos test must come first: npos + 1 wraps to 0, and the whole item would then be read as
    // the weight.
    if (eq == std::string_view::npos || !Number(item.substr(eq + 1), weight) || weight < 0) {
      error = "--mix: \"" + std::string(item) + "\" is not NAME=WEIGHT";
      return false;
    }
    const std::string_view name = item.substr(0, eq);
    Activity activity;
    if (!ActivityOf(name, activity)) {
      error = "--mix: unknown activity \"" + std::string(name) + "\"" + kKnown;
      return false;
    }
    switch (activity) {
      case Activity::Duel: parsed.duel = weight; break;
      case Activity::Board: parsed.board = weight; break;
      case Activity::Ads: parsed.ads = weight; break;
      case Activity::Referral: parsed.referral = weight; break;
      case Activity::Requests: parsed.requests = weight; break;
    }
  }
  // Also catches empty text, which skips the loop. PlayerBot::Draw rolls from 0 to Total() - 1, so
  // it needs a total of at least 1.
  if (parsed.Total() <= 0) {
    error = "--mix: at least one activity needs a weight above 0";
    return false;
  }
  mix = parsed;
  return true;
}

bool ParsePlan(const std::string& text, std::vector<Activity>& plan, std::string& error) {
  std::vector<Activity> parsed;
  std::string_view rest = text;
  // Runs at least once, so empty text is refused as an unknown name, and so is the empty name
  // after a trailing comma. Repeats are kept: "duel,duel" plays two duels.
  while (true) {
    const size_t comma = rest.find(',');
    const std::string_view name = rest.substr(0, comma);
    Activity activity;
    if (!ActivityOf(name, activity)) {
      error = "--plan: unknown activity \"" + std::string(name) + "\"" + kKnown;
      return false;
    }
    parsed.push_back(activity);
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  plan = std::move(parsed);
  return true;
}

BotParse ParseBotOptions(int argc, const char* const* argv, BotOptions& o) {
  BotParse out;
  // Leaves run false, so main prints the message to stderr and exits with 2.
  auto fail = [&out](std::string why) {
    out.exitCode = 2;
    out.message = "khela-bot: " + why + "\n";
    return out;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      out.message = kUsage;
      // Here run is false with exit status 0, which sends the usage text to stdout.
      return out;
    }
    // Options without a value must be handled before the next argument is consumed below.
    if (arg == "--fixed-activity") {
      o.fixedActivity = true;
      continue;
    }
    if (i + 1 >= argc) return fail(arg + " needs a value (see --help)");
    // Whatever follows is taken as the value, even another option: "--count --seed" fails as a bad
    // count.
    const std::string value = argv[++i];
    bool ok = true;
    if (arg == "--count") ok = Number(value, o.count) && o.count >= 1 && o.count <= 100000;
    else if (arg == "--mix") {
      std::string error;
      if (!ParseMix(value, o.mix, error)) return fail(error);
    } else if (arg == "--plan") {
      std::string error;
      if (!ParsePlan(value, o.plan, error)) return fail(error);
    } else if (arg == "--duration") ok = Seconds(value, o.duration);
    else if (arg == "--seed") ok = Number(value, o.seed);
    else if (arg == "--server") ok = !value.empty();
    else if (arg == "--data-dir") ok = !value.empty();
    else if (arg == "--duel-minimum") ok = Number(value, o.duelMinimum) && o.duelMinimum >= 0;
    else if (arg == "--stake") ok = Number(value, o.stake) && (o.stake == 100 || o.stake == 250 || o.stake == 500);
    else if (arg == "--max-spins") ok = Number(value, o.maxSpins) && o.maxSpins >= 1 && o.maxSpins <= 100;
    else if (arg == "--log-level") ok = value == "debug" || value == "info" || value == "warning" || value == "error";
    else if (arg == "--finish") ok = Seconds(value, o.finish);
    else if (arg == "--ramp") ok = Seconds(value, o.ramp);
    else if (arg == "--progress") ok = Seconds(value, o.progressEvery) && o.progressEvery > 0;
    else if (arg == "--sms-outbox") ok = !value.empty();
    else if (arg == "--phone-share") ok = Number(value, o.phoneShare) && o.phoneShare >= 0 && o.phoneShare <= 100;
    else return fail("unknown option " + arg + " (see --help)");
    if (!ok) return fail(arg + ": bad value \"" + value + "\"");
    // Text values are stored only after the check above, so a refused one leaves the default in
    // place. A repeated option overwrites the earlier value.
    if (arg == "--server") o.server = value;
    if (arg == "--data-dir") o.dataDir = value;
    if (arg == "--log-level") o.logLevel = value;
    if (arg == "--sms-outbox") o.smsOutbox = value;
  }
  out.run = true;
  return out;
}

}  // namespace khela::bot
