#pragma once
// Names the online match shares with the room service: the match scene and the kinds of
// the server's room logic for the duel and the board match.
#include "platform/services/wire/games.h"

namespace khela {

constexpr int kMatchSceneIndex = 2;
constexpr const char* kDuelLogic = wire::games::duel::kKind;
constexpr const char* kBoardLogic = wire::games::board::kKind;
// The server's refusal of a seat whose balance cannot cover the duel minimum or the stake.
constexpr int kNotEnoughCoinsRefusal = wire::games::kNotEnoughCoins;

}  // namespace khela
