/*
 * Gives each refused duel or board request a number and a sentence for the player, and packs the
 * two into the LogicOutcome that a room logic returns. Bad arguments reuse the room service's own
 * code and text.
 */
#pragma once
// Refusals of the duel and board room logics (codes beside the room service's own).
#include "platform/services/wire/games.h"
#include "server/rooms/room_logic.h"

namespace khela::games {

enum class GameError : int {
  NotStarted = 32020,
  NotYourTurn = 32021,
  StillSpinning = 32022,
  Ended = 32023,
  StopTooEarly = 32024,
  ThrowFirst = 32025,
  ChooseFirst = 32026,
  IllegalMove = 32027,
  // Takes its value from the wire header, unlike the codes fixed here, so it changes with that
  // header.
  NotEnoughCoins = wire::games::kNotEnoughCoins,
};

inline const char* GameErrorMessage(GameError e) {
  switch (e) {
    case GameError::NotStarted: return "The match has not started";
    case GameError::NotYourTurn: return "Not your turn";
    case GameError::StillSpinning: return "The wheel is still turning";
    case GameError::Ended: return "The match has ended";
    case GameError::StopTooEarly: return "You can stop from the second spin on";
    case GameError::ThrowFirst: return "Throw the die first";
    case GameError::ChooseFirst: return "Choose a token first";
    case GameError::IllegalMove: return "This move is not allowed";
    case GameError::NotEnoughCoins: return "Not enough coins";
  }
  // Reached only by a value that is no enumerator, such as a cast integer; the switch has no
  // default, so compilers can warn when a new enumerator lacks its sentence.
  return "Refused";
}

inline rooms::LogicOutcome Refuse(GameError e) { return {static_cast<int>(e), GameErrorMessage(e)}; }
inline rooms::LogicOutcome BadArguments() {
  return {static_cast<int>(wire::RoomError::BadArguments), wire::RoomErrorMessage(wire::RoomError::BadArguments)};
}

}  // namespace khela::games
