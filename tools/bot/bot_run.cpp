#include "bot_run.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace khela::bot {

BotRun::BotRun(const BotOptions& options) : options_(options) {
  for (int i = 0; i < options_.count; ++i) {
    BotSetup setup;
    setup.index = i;
    setup.dataDir = options_.dataDir + "/bot-" + std::to_string(i + 1);
    setup.server = options_.server;
    // Each bot's own stream, drawn from the run's seed.
    setup.seed = options_.seed * 1000003u + static_cast<uint64_t>(i);
    setup.options = &options_;
    setup.friends = &friends_;
    bots_.push_back(std::make_unique<PlayerBot>(setup));
  }
}

BotRun::~BotRun() = default;

RunTotals BotRun::Totals() const {
  RunTotals t;
  for (const auto& b : bots_) {
    const BotStats& s = b->stats();
    ++t.bots;
    t.connected += b->Connected() ? 1 : 0;
    t.duels += s.duels;
    t.boards += s.boards;
    t.spins += s.spins;
    t.ads += s.ads;
    t.wheelSpins += s.wheelSpins;
    t.errors += s.errors;
    t.lostPresses += s.lostPresses;
    t.referrals += s.referrals;
    t.deposits += s.deposits;
    t.withdrawals += s.withdrawals;
    t.phoneSignUps += s.phoneSignUps;
    t.signUpRetries += s.signUpRetries;
  }
  return t;
}

void BotRun::Line(std::ostream& out, const char* head, double seconds) const {
  const RunTotals t = Totals();
  char line[640];
  // A duel is counted by both of its players, a two-player board match too.
  std::snprintf(line, sizeof line,
                "%s %.0f s: %d/%d bots connected, %d duels and %d board matches played (per player), %d duel spins, "
                "%d ads, %d wheel spins, %d errors (%d duel presses came as the turn ran out); %d by phone, "
                "%d sign-ups pressed again, %d referrals, %d deposit and %d withdrawal requests",
                head, seconds, t.connected, t.bots, t.duels, t.boards, t.spins, t.ads, t.wheelSpins, t.errors,
                t.lostPresses, t.phoneSignUps, t.signUpRetries, t.referrals, t.deposits, t.withdrawals);
  out << line << std::endl;
}

int BotRun::Run(std::ostream& out, const volatile bool& stop) {
  using Clock = std::chrono::steady_clock;
  const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(PlayerBot::kFrameSeconds));
  const auto start = Clock::now();
  auto next = start;
  auto nextLine = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options_.progressEvery));
  auto seconds = [&start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  bool finishing = false;
  size_t joined = 0;
  while (!stop) {
    // Bot i joins at i x ramp / count seconds.
    const double since = seconds();
    while (joined < bots_.size() &&
           (options_.ramp <= 0 || since >= options_.ramp * static_cast<double>(joined) / static_cast<double>(bots_.size())))
      ++joined;
    for (size_t i = 0; i < joined; ++i) bots_[i]->Frame();
    const double t = seconds();
    if (!options_.plan.empty()) {
      bool allDone = true;
      for (const auto& b : bots_) allDone = allDone && b->Finished();
      if (allDone) break;
    }
    if (options_.duration > 0 && t >= options_.duration) {
      // Time is up: a bot in a match plays it to its end; one on the menu stops there.
      finishing = true;
      bool allIdle = true;
      for (const auto& b : bots_) allIdle = allIdle && (b->Idle() || !b->Connected());
      if (allIdle || t >= options_.duration + options_.finish) break;
    }
    if (Clock::now() >= nextLine) {
      Line(out, finishing ? "finishing" : "progress", t);
      nextLine += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options_.progressEvery));
    }
    // Frames in real time: the server's answers come in real time. A run too large for
    // the machine falls behind instead of piling frames up.
    next += step;
    const auto now = Clock::now();
    if (next > now) std::this_thread::sleep_until(next);
    else next = now;
  }
  Line(out, "summary", seconds());
  const RunTotals t = Totals();
  for (const auto& b : bots_)
    if (b->stats().errors > 0) out << b->name() << ": " << b->stats().errors << " errors, last: " << b->stats().lastError << "\n";
  return t.errors > 0 ? 1 : 0;
}

}  // namespace khela::bot
