#pragma once
// The board race's rules as plain data and functions: the track, the safe squares, which
// tokens a throw can move, moves with captures and the exact finish, the extra throw on a
// six and the three-sixes rule, and a short hash of a position for lockstep checks.
// No engine, no platform: the client's board and the server's room logic share it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace khela::rules {

enum class Colour : int { Blue = 0, Red = 1, Green = 2, Yellow = 3 };
inline constexpr int kColours = 4;
inline constexpr int kTokensPerColour = 4;

// The shared ring, in track order; each colour enters it on its starting square and
// leaves it after its gateway for its own column of kColumnLength squares, the last of
// which is the finishing square.
inline constexpr int kRingLength = 52;
inline constexpr int kStartIndex[kColours] = {40, 1, 14, 27};    // Blue, Red, Green, Yellow
inline constexpr int kGatewayIndex[kColours] = {38, 51, 12, 25};
inline constexpr int kColumnLength = 6;
// Squares from a starting square to its gateway, both included.
inline constexpr int kRingStretch = kRingLength - 1;
// A colour's path: its ring stretch then its column. Index 0 is the starting square.
inline constexpr int kPathLength = kRingStretch + kColumnLength;
inline constexpr int kFinishIndex = kPathLength - 1;
// A token's place: kHome in its home base, else its index along its colour's path.
inline constexpr int kHome = -1;

inline int Index(Colour c) { return static_cast<int>(c); }

// Starting squares and the squares eight ahead of them never capture.
bool IsSafeRingSquare(int ring);
// The ring square of a path index, or -1 for the column (and for kHome).
int RingSquareOf(Colour c, int pathIndex);
// A token at rest at `pathIndex` may advance `count` squares: never past the finish.
inline bool FitsPath(int pathIndex, int count, int pathLength = kPathLength) {
  return pathIndex + count < pathLength;
}

struct Board {
  // places[colour][token], token in home-slot order.
  std::array<std::array<int, kTokensPerColour>, kColours> places{};
  Board() {
    for (auto& c : places) c.fill(kHome);
  }
  int at(Colour c, int token) const { return places[Index(c)][token]; }
  bool operator==(const Board&) const = default;
};

// A six unlocks a token at home onto its starting square; a token on the path moves
// `die` squares when it fits. A token on the finishing square never moves again.
bool CanMove(const Board& b, Colour c, int token, int die);
// Movable tokens of `c` for `die`, in home-slot order.
std::vector<int> MovableTokens(const Board& b, Colour c, int die);

struct Captured {
  Colour colour;
  int token;
};
struct MoveResult {
  bool moved = false;
  int from = kHome;
  int to = kHome;
  std::vector<Captured> captured;  // sent home by landing on them
};
// Moves the token when CanMove; landing on a ring square that is not safe sends every
// token of another colour there home. Returns moved false (and changes nothing) when
// the move is not allowed.
MoveResult ApplyMove(Board& b, Colour c, int token, int die);
// All four tokens of the colour stand on its finishing square.
bool HasFinished(const Board& b, Colour c);

// What a throw means for the turn.
enum class ThrowResult {
  ThreeSixes,        // the third six in a row: the turn passes, nothing moves
  NoMove,            // no token can use the number: the turn passes
  NoMoveThrowAgain,  // a six no token can use: the same colour throws again
  PlayLone,          // exactly one token can move: it is played at once
  Choose,            // several can move: the player chooses
};
struct ThrowDecision {
  ThrowResult result;
  int sixes;  // sixes in a row after this throw (0 once the turn passes)
};
ThrowDecision DecideThrow(int die, int sixesBefore, std::size_t movable);
// After a move has been played: a six throws again.
inline bool ThrowsAgain(int die) { return die == 6; }

// The next colour after `c` in track order among `playing` (Blue, Red, Green, Yellow).
Colour NextColour(Colour c, const std::vector<Colour>& playing);

// A 32-bit hash of every token's place (FNV-1a); equal boards hash equal.
uint32_t StateHash(const Board& b);

}  // namespace khela::rules
