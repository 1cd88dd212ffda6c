#pragma once
// Names the online match shares with the room service: the match scene and the kinds of
// the server's room logic for the duel and the board match.
namespace khela {

constexpr int kMatchSceneIndex = 2;
constexpr const char* kDuelLogic = "duel";
constexpr const char* kBoardLogic = "board";
// The server's refusal of a seat whose balance cannot cover the duel minimum or the stake.
constexpr int kNotEnoughCoinsRefusal = 32028;

}  // namespace khela
