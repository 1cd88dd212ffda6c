#pragma once
// Which scene the app starts in.
#include <string>
#include <string_view>

namespace khela {

class Engine;

// `choice` is a build index ("9") or a scene name ("Demo"); empty picks the lowest
// registered index. -1, with the reason in `error`, when no such scene is registered.
int ChooseScene(const Engine& engine, std::string_view choice, std::string& error);

// The same, for a run that asked for a board mode: the match is played on the board
// scene `boardScene`, so no choice opens it and any other scene is refused (-1, with
// the reason in `error`).
int ChooseSceneForBoardMode(const Engine& engine, std::string_view choice, int boardScene, std::string& error);

}  // namespace khela
