// The deterministic simulation's runner: seeds [first, first + seeds), or one --seed.
//   khela_sim --seeds 5000          the full run (docs/reliability.md)
//   khela_sim --seed 1234 --verbose replays one seed
// Prints every failing seed with what broke and how to replay it, then a summary line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "sim/sim_world.h"

// Runs the seeds one after another through RunSeed, each in a world of its own, and adds their
// reports into run-wide totals. Options are read first, because they fix the seed range and are
// handed unchanged to each run. A failed seed does not stop the loop, so one run lists all the
// seeds that broke. The exit status is 0 when none failed, 1 when some did and 2 for a bad command
// line.
int main(int argc, char** argv) {
  std::uint64_t first = 1, seeds = 200;
  khela::sim::SimOptions options;
  // Options apply from left to right and a later one wins: "--seed 7 --seeds 3" runs seeds 7, 8
  // and 9.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Guards each argv[++i] below: an option that needs a value but comes last falls through to
    // the usage text.
    const bool more = i + 1 < argc;
    if (a == "--seeds" && more) seeds = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--first" && more) first = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--seed" && more) first = std::strtoull(argv[++i], nullptr, 10), seeds = 1;
    else if (a == "--steps" && more) options.steps = std::atoi(argv[++i]);
    else if (a == "--no-faults") options.storageErrors = options.drops = false;
    else if (a == "--verbose") options.verbose = true;
    else {
      std::fprintf(stderr, "usage: %s [--seeds N] [--first S] [--seed S] [--steps N] [--no-faults] [--verbose]\n", argv[0]);
      return 2;
    }
  }
  // Each seed's server folder in memory where there is room for it: its commits are real, its fsyncs cheap.
  if (!std::getenv("TMPDIR") && ::access("/dev/shm", W_OK) == 0) ::setenv("TMPDIR", "/dev/shm", 1);

  std::uint64_t passed = 0, failed = 0, ended = 0, drops = 0, commits = 0, requests = 0, resumes = 0, late = 0, unknown = 0;
  for (std::uint64_t seed = first; seed < first + seeds; ++seed) {
    const khela::sim::SimReport r = khela::sim::RunSeed(seed, options);
    requests += r.requests;
    drops += r.drops;
    resumes += r.resumes;
    late += r.lateReturns;
    // Counts tries, not devices: a device with an unanswered move is refused on each Reconnect, so
    // it can add several.
    unknown += r.movesUnknown;
    commits += r.failedCommits;
    // A bool adds 0 or 1, which makes this a count of matches.
    ended += r.ended;
    if (options.verbose)
      std::printf("seed %llu: %s, %d requests, %d spins, %d throws, %d failed commits, %d drops, %d seats taken back, "
                  "%d returns too late, %s\n",
                  static_cast<unsigned long long>(seed), r.game.c_str(), r.requests, r.spins, r.throws,
                  r.failedCommits, r.drops, r.resumes, r.lateReturns, r.ended ? "ended" : "not ended");
    // A std::exception thrown inside the run also arrives here as a failure, since RunSeed turns
    // it into one.
    if (r.failures.empty()) {
      ++passed;
      continue;
    }
    ++failed;
    for (const std::string& f : r.failures)
      std::printf("seed %llu (%s) failed: %s\n", static_cast<unsigned long long>(seed), r.game.c_str(), f.c_str());
    std::printf("  replay: %s --seed %llu --verbose\n", argv[0], static_cast<unsigned long long>(seed));
  }
  std::printf("sim: %llu seeds, %llu matches ended, %llu requests, %llu failed commits, %llu dropped links, "
              "%llu seats taken back, %llu returns too late, %llu kept out (own move unanswered)\n",
              static_cast<unsigned long long>(seeds), static_cast<unsigned long long>(ended),
              static_cast<unsigned long long>(requests), static_cast<unsigned long long>(commits),
              static_cast<unsigned long long>(drops), static_cast<unsigned long long>(resumes),
              static_cast<unsigned long long>(late), static_cast<unsigned long long>(unknown));
  std::printf("%llu passed, %llu failed\n", static_cast<unsigned long long>(passed), static_cast<unsigned long long>(failed));
  // The failure count itself would not do as a status: it is cut to 8 bits, so 256 failures would
  // read as success.
  return failed == 0 ? 0 : 1;
}
