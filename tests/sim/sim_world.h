#pragma once
// One seed of the deterministic simulation: a server core (rooms, the duel and board
// logics, the wallet) on the test clock, devices on in-process links, and a schedule drawn
// from the seed alone: requests in and out of turn, the clock moving (turns the server
// plays), links held back and released in another order than others' (completions that
// arrive late and out of step), commits that fail, and links that drop (a drop is a leave:
// no seat is kept for a returning device). At the end the invariants are checked; a broken
// one is reported with the seed that replays it.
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
  bool ended = false;                  // a result reached the devices
};

SimReport RunSeed(std::uint64_t seed, const SimOptions& options);

}  // namespace khela::sim
