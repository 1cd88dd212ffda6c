#pragma once
// One seed of the deterministic simulation: a server core (rooms, the duel and board
// logics, the wallet) on the test clock, devices on in-process links, and a schedule drawn
// from the seed alone: requests in and out of turn, the clock moving (turns the server
// plays), links held back and released in another order than others' (completions that
// arrive late and out of step), commits that fail, links that drop (in a match the seat is
// held 30 s) and dropped devices that link again (within the held time they take the seat
// back with what they missed and play on; after it they are out, as after a leave). At
// the end the invariants are checked; a broken one is reported with the seed that
// replays it.
#include <cstdint>
#include <string>
#include <vector>

namespace khela::sim {

struct SimOptions {
  int steps = 400;            // scheduled actions with faults, per seed
  int quietSteps = 4000;      // then actions without faults, until the match ends
  bool storageErrors = true;  // commits that fail
  bool drops = true;          // links that drop
  bool verbose = false;       // print the schedule as it runs
};

struct SimReport {
  std::uint64_t seed = 0;
  std::string game;                    // "duel" or "board"
  std::vector<std::string> failures;   // broken invariants; empty: the seed passed
  int requests = 0, failedCommits = 0, drops = 0, holds = 0, spins = 0, throws = 0;
  int resumes = 0, lateReturns = 0;    // dropped devices back in their seat; back too late
  int movesUnknown = 0;                // kept out: their own move's answer went with the link
  bool ended = false;                  // a result reached the devices
};

SimReport RunSeed(std::uint64_t seed, const SimOptions& options);

}  // namespace khela::sim
