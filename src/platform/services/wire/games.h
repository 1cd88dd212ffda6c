#pragma once
// The server's two game rooms as the client and khela-server share them: the logic kind a
// room is created with, the view the room's calls go to, what a member asks the room
// ("room.request" methods) and what the room calls on every member (actor 0's calls).
#include <cstdint>

namespace khela::wire::games {

// A seat the player's balance cannot cover (the duel minimum, or the stake).
inline constexpr int kNotEnoughCoins = 32028;

namespace duel {
inline constexpr const char* kKind = "duel";
inline constexpr std::int32_t kView = 41;
// --- a member asks ---
inline constexpr const char* kSpin = "Spin";
inline constexpr const char* kStop = "Stop";
// --- the room calls ---
inline constexpr const char* kSpinServer = "SpinServer";  // (time, item, actor, moved, spins)
inline constexpr const char* kOtherWanna = "OtherWanna";  // (actor): that player asked to stop
inline constexpr const char* kResult = "Result";          // (why, spins)
inline constexpr const char* kCountdown = "Countdown";    // (actor, seconds left)
}  // namespace duel

namespace board {
inline constexpr const char* kKind = "board";
inline constexpr std::int32_t kView = 42;
// --- a member asks ---
inline constexpr const char* kRoll = "Roll";
inline constexpr const char* kMove = "Move";  // (token, x, y)
inline constexpr const char* kHash = "Hash";  // (throw, the board's state hash)
// --- the room calls ---
inline constexpr const char* kStart = "Start";          // (players, stake)
inline constexpr const char* kRefused = "Refused";      // (why, the short player's actor)
inline constexpr const char* kRPCRoll = "RPCRoll";      // (face, colour, throw)
inline constexpr const char* kSendToken = "SendToken";  // (x, y, token, throw)
inline constexpr const char* kTurn = "Turn";            // (colour, throw)
inline constexpr const char* kCountdown = "Countdown";  // (actor, seconds left)
inline constexpr const char* kResult = "Result";        // (winner, coins won, why)
}  // namespace board

}  // namespace khela::wire::games
