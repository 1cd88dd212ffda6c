/*
 * Works out moves by path index and turns to ring squares to find captures. CanMove guards both
 * MovableTokens and ApplyMove; the count of movable tokens is what DecideThrow expects. ApplyMove
 * is the one function here that changes a board.
 */
#include "rules/board_rules.h"

#include <algorithm>

namespace khela::rules {

bool IsSafeRingSquare(int ring) {
  // The eight squares are 40, 1, 14, 27 and, eight ahead, 48, 9, 22, 35.
  for (int k = 0; k < kColours; ++k)
    if (ring == kStartIndex[k] || ring == (kStartIndex[k] + 8) % kRingLength) return true;
  return false;
}

int RingSquareOf(Colour c, int pathIndex) {
  if (pathIndex < 0 || pathIndex >= kRingStretch) return -1;
  // Wraps past the ring's end: Blue at path index 12 is (40 + 12) % 52 = 0.
  return (kStartIndex[Index(c)] + pathIndex) % kRingLength;
}

bool CanMove(const Board& b, Colour c, int token, int die) {
  if (token < 0 || token >= kTokensPerColour || die < 1 || die > 6) return false;
  const int at = b.at(c, token);
  // Home must be handled first: kHome is -1, so FitsPath would accept any die.
  if (at == kHome) return die == 6;
  return FitsPath(at, die);
}

std::vector<int> MovableTokens(const Board& b, Colour c, int die) {
  std::vector<int> out;
  for (int t = 0; t < kTokensPerColour; ++t)
    if (CanMove(b, c, t, die)) out.push_back(t);
  return out;
}

MoveResult ApplyMove(Board& b, Colour c, int token, int die) {
  MoveResult r;
  if (!CanMove(b, c, token, die)) return r;
  int& place = b.places[Index(c)][token];
  r.moved = true;
  r.from = place;
  r.to = place == kHome ? 0 : place + die;
  place = r.to;
  const int ring = RingSquareOf(c, r.to);
  // In its own column a token has ring -1 and meets no other colour.
  if (ring < 0 || IsSafeRingSquare(ring)) return r;
  for (int o = 0; o < kColours; ++o) {
    if (o == Index(c)) continue;
    const Colour other = static_cast<Colour>(o);
    for (int t = 0; t < kTokensPerColour; ++t) {
      int& p = b.places[o][t];
      if (p != kHome && RingSquareOf(other, p) == ring) {
        p = kHome;
        r.captured.push_back({other, t});
      }
    }
  }
  return r;
}

bool HasFinished(const Board& b, Colour c) {
  const auto& row = b.places[Index(c)];
  return std::all_of(row.begin(), row.end(), [](int p) { return p == kFinishIndex; });
}

ThrowDecision DecideThrow(int die, int sixesBefore, size_t movable) {
  const int sixes = die == 6 ? sixesBefore + 1 : sixesBefore;
  // With two sixes before, a third ends the turn even if tokens could move.
  if (die == 6 && sixes >= 3) return {ThrowResult::ThreeSixes, 0};
  if (movable == 0) return die == 6 ? ThrowDecision{ThrowResult::NoMoveThrowAgain, sixes} : ThrowDecision{ThrowResult::NoMove, 0};
  return {movable == 1 ? ThrowResult::PlayLone : ThrowResult::Choose, sixes};
}

Colour NextColour(Colour c, const std::vector<Colour>& playing) {
  // The last step comes back to c, so a colour playing alone follows itself.
  for (int step = 1; step <= kColours; ++step) {
    const Colour next = static_cast<Colour>((Index(c) + step) % kColours);
    if (std::find(playing.begin(), playing.end(), next) != playing.end()) return next;
  }
  return c;
}

uint32_t StateHash(const Board& b) {
  uint32_t h = 2166136261u;
  for (const auto& row : b.places)
    for (int p : row) {
      // One byte per place, with kHome hashed as 255; the order of colours and tokens counts.
      h ^= static_cast<uint8_t>(p);
      h *= 16777619u;
    }
  return h;
}

}  // namespace khela::rules
