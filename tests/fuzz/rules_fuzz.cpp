// The board race's rules under random games: the first byte picks who plays, every further
// byte is one throw (its die face and, when several tokens can move, the chosen one).
// Whatever the throws, the position stays a legal one and every rule keeps its promise:
// a token never leaves its path, a move goes exactly as far as the die says, a capture only
// happens on a ring square that is not safe and sends only other colours home, no two
// colours share an unsafe ring square, a third six in a row never moves, and the hash is a
// function of the position alone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "rules/board_rules.h"

namespace {

using namespace khela::rules;

void CheckPathGeometry() {
  for (int c = 0; c < kColours; ++c) {
    const Colour colour = static_cast<Colour>(c);
    FUZZ_CHECK(RingSquareOf(colour, 0) == kStartIndex[c], "a path starts on its colour's starting square");
    FUZZ_CHECK(RingSquareOf(colour, kRingStretch - 1) == kGatewayIndex[c], "the ring stretch ends on the gateway");
    FUZZ_CHECK(RingSquareOf(colour, kHome) == -1 && RingSquareOf(colour, kRingStretch) == -1,
               "home and the column are off the ring");
    FUZZ_CHECK(IsSafeRingSquare(kStartIndex[c]), "starting squares are safe");
  }
}

void CheckPosition(const Board& b) {
  for (int c = 0; c < kColours; ++c)
    for (int t = 0; t < kTokensPerColour; ++t) {
      const int p = b.places[c][t];
      FUZZ_CHECK(p == kHome || (p >= 0 && p <= kFinishIndex), "a token stays home or on its path");
    }
  // Two colours never stand together on a ring square that is not safe.
  for (int c = 0; c < kColours; ++c)
    for (int t = 0; t < kTokensPerColour; ++t) {
      const int ring = RingSquareOf(static_cast<Colour>(c), b.places[c][t]);
      if (ring < 0 || IsSafeRingSquare(ring)) continue;
      for (int o = 0; o < kColours; ++o) {
        if (o == c) continue;
        for (int u = 0; u < kTokensPerColour; ++u)
          FUZZ_CHECK(RingSquareOf(static_cast<Colour>(o), b.places[o][u]) != ring,
                     "an unsafe ring square holds one colour only");
      }
    }
  Board copy;
  copy.places = b.places;
  FUZZ_CHECK(StateHash(copy) == StateHash(b), "equal positions hash equal");
  for (int c = 0; c < kColours; ++c) {
    bool all = true;
    for (int t = 0; t < kTokensPerColour; ++t) all = all && b.places[c][t] == kFinishIndex;
    FUZZ_CHECK(HasFinished(b, static_cast<Colour>(c)) == all, "finished means all four on the finishing square");
  }
}

// Plays one move and checks it against what the rules promise.
void CheckedMove(Board& b, Colour c, int token, int die) {
  const Board before = b;
  const uint32_t hashBefore = StateHash(b);
  const bool allowed = CanMove(b, c, token, die);
  const MoveResult r = ApplyMove(b, c, token, die);
  FUZZ_CHECK(r.moved == allowed, "a move happens exactly when it is allowed");
  if (!r.moved) {
    FUZZ_CHECK(b == before && StateHash(b) == hashBefore, "a refused move changes nothing");
    return;
  }
  const int from = before.at(c, token);
  FUZZ_CHECK(r.from == from, "the move starts where the token stood");
  FUZZ_CHECK(r.to == (from == kHome ? 0 : from + die), "a token enters on a six or moves the die's count");
  FUZZ_CHECK(b.at(c, token) == r.to, "the token stands where the move says");
  const int ring = RingSquareOf(c, r.to);
  std::vector<bool> taken(kColours * kTokensPerColour, false);
  for (const Captured& cap : r.captured) {
    FUZZ_CHECK(cap.colour != c, "a move never captures its own colour");
    FUZZ_CHECK(ring >= 0 && !IsSafeRingSquare(ring), "captures happen on unsafe ring squares only");
    FUZZ_CHECK(RingSquareOf(cap.colour, before.at(cap.colour, cap.token)) == ring, "only tokens on the square are taken");
    FUZZ_CHECK(b.at(cap.colour, cap.token) == kHome, "a captured token goes home");
    taken[Index(cap.colour) * kTokensPerColour + cap.token] = true;
  }
  for (int o = 0; o < kColours; ++o)
    for (int t = 0; t < kTokensPerColour; ++t) {
      if (o == Index(c) && t == token) continue;
      if (taken[o * kTokensPerColour + t]) continue;
      FUZZ_CHECK(b.places[o][t] == before.places[o][t], "no other token moves");
      if (o != Index(c) && ring >= 0 && !IsSafeRingSquare(ring))
        FUZZ_CHECK(RingSquareOf(static_cast<Colour>(o), before.places[o][t]) != ring, "nobody on the square is left");
    }
  // Undoing the move by hand gives back the position and so its hash.
  Board undone = b;
  undone.places = before.places;
  FUZZ_CHECK(StateHash(undone) == hashBefore, "the hash follows the position, not its history");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool geometry = (CheckPathGeometry(), true);
  (void)geometry;
  if (size == 0) return 0;
  // Two to four colours: the low bits of the first byte pick them.
  std::vector<Colour> playing;
  for (int c = 0; c < kColours; ++c)
    if (data[0] & (1 << c)) playing.push_back(static_cast<Colour>(c));
  if (playing.size() < 2) playing = {Colour::Blue, Colour::Green};

  Board b;
  Colour current = playing.front();
  int sixes = 0;
  int sixesMovedInTurn = 0;
  for (size_t i = 1; i < size; ++i) {
    const int die = 1 + data[i] % 6;
    const int pick = data[i] / 6;
    const std::vector<int> movable = MovableTokens(b, current, die);
    for (int t = 0; t < kTokensPerColour; ++t) {
      const bool listed = std::find(movable.begin(), movable.end(), t) != movable.end();
      FUZZ_CHECK(listed == CanMove(b, current, t, die), "the movable tokens are those that can move");
      if (b.at(current, t) == kFinishIndex) FUZZ_CHECK(!listed, "a finished token never moves again");
    }
    const ThrowDecision d = DecideThrow(die, sixes, movable.size());
    const Colour next = NextColour(current, playing);
    FUZZ_CHECK(next != current && std::find(playing.begin(), playing.end(), next) != playing.end(),
               "the turn passes to another playing colour");
    switch (d.result) {
      case ThrowResult::ThreeSixes:
        FUZZ_CHECK(die == 6 && sixes == 2, "three sixes means the third six in a row");
        [[fallthrough]];
      case ThrowResult::NoMove:
        FUZZ_CHECK(d.result == ThrowResult::ThreeSixes || movable.empty(), "no move only when none can");
        FUZZ_CHECK(d.sixes == 0, "a passed turn counts no sixes");
        current = next;
        sixes = sixesMovedInTurn = 0;
        break;
      case ThrowResult::NoMoveThrowAgain:
        FUZZ_CHECK(die == 6 && movable.empty(), "throw again without a move on an unusable six");
        sixes = d.sixes;
        break;
      case ThrowResult::PlayLone:
      case ThrowResult::Choose: {
        FUZZ_CHECK((movable.size() == 1) == (d.result == ThrowResult::PlayLone), "a lone token plays by itself");
        const int token = movable[d.result == ThrowResult::PlayLone ? 0 : pick % movable.size()];
        CheckedMove(b, current, token, die);
        if (die == 6) FUZZ_CHECK(++sixesMovedInTurn < 3, "a third six in a row never moves");
        if (HasFinished(b, current)) return 0;
        if (ThrowsAgain(die)) {
          sixes = d.sixes;
        } else {
          current = next;
          sixes = sixesMovedInTurn = 0;
        }
        break;
      }
    }
    CheckPosition(b);
  }
  return 0;
}
