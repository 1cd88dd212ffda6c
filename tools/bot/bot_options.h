#pragma once
// khela-bot's command line: how many bot players, what they play, for how long, on
// which server, from which seed.
#include <cstdint>
#include <string>
#include <vector>

namespace khela::bot {

// How a bot's time is shared between its activities, in relative weights.
// A referral claims another bot's code, as a friend passes theirs on; requests files a
// deposit or withdrawal request through the wallet windows.
struct ActivityMix {
  int duel = 60;
  int board = 30;
  int ads = 10;
  int referral = 2;
  int requests = 0;
  int Total() const { return duel + board + ads + referral + requests; }
};

enum class Activity { Duel, Board, Ads, Referral, Requests };

// The activity's name on the command line ("duel", "board", ...).
const char* ActivityName(Activity activity);

struct BotOptions {
  int count = 1;
  ActivityMix mix;
  // Seconds the run lasts; 0: until interrupted.
  double duration = 60;
  uint64_t seed = 1;
  std::string server = "ws://127.0.0.1:8080";
  // Each bot keeps its account and sign-in in DATA_DIR/bot-N.
  std::string dataDir = "khela-bot-data";
  // The coins a duel seat needs on the server (its --duel-minimum).
  int duelMinimum = 250;
  // The stake of the board matches the bots look for (one of the menu's stakes).
  int stake = 100;
  // When set, every bot plays these activities in this order and then stops (the run
  // ends when all have), instead of drawing from the mix.
  std::vector<Activity> plan;
  // Bot i keeps to one activity of the mix (the i-th of those with a weight), so two
  // bots can wait in two lobbies at once.
  bool fixedActivity = false;
  // Lowest level of the game's own log lines on stderr (debug, info, warning, error).
  std::string logLevel = "warning";
  // Seconds a bot still in a match or a lobby has, once the duration is over, before
  // the run ends anyway.
  double finish = 120;
  // Seconds over which the bots join, one after another (sign-ups spread as players
  // arrive); 0: all at once.
  double ramp = 0;
  // Seconds between progress lines.
  double progressEvery = 5;
  // The most spins a bot takes in a duel before it asks to stop (drawn from 1 to this).
  int maxSpins = 6;
  // The server's folder of text messages (its data folder's outbox/sms): when set, a
  // bot that signs up by phone reads its code from the message sent to its number.
  std::string smsOutbox;
  // Of the bots that sign up, the share in per cent that do so by phone (drawn per bot
  // from its seed); needs smsOutbox.
  int phoneShare = 50;
};

struct BotParse {
  bool run = false;
  int exitCode = 0;
  std::string message;
};

// "duel=60,board=30,ads=10,referral=2,requests=0": every name known, weights whole and not negative, one above 0.
bool ParseMix(const std::string& text, ActivityMix& mix, std::string& error);
// "duel,board,ads,referral,requests": one or more known activity names.
bool ParsePlan(const std::string& text, std::vector<Activity>& plan, std::string& error);
BotParse ParseBotOptions(int argc, const char* const* argv, BotOptions& options);

}  // namespace khela::bot
