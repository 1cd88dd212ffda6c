#pragma once
// The board scene (build index 2): the classic cross on a 15 x 15 grid, one world unit a
// square, centred on the origin, with everything a board match needs; the match starts
// by itself in the mode kept by GameMaster.
#include "platform/engine/math.h"
#include "rules/board_rules.h"

namespace khela {

class Engine;

constexpr int kBoardSceneIndex = 2;
constexpr const char* kBoardSceneName = "Match";

// Grid column and row (0..14, row 0 at the top) to world position.
constexpr Vec2 BoardCell(int col, int row) { return {static_cast<float>(col - 7), static_cast<float>(7 - row)}; }

// Ring index of each colour's starting square and the ring's length (the rules' track).
using rules::kRingLength;
using rules::kStartIndex;

void BuildBoardScene(Engine& engine);

}  // namespace khela
