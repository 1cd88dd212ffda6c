/*
 * Turns the --scene text into a registered build index, or returns -1 with the reason in error.
 * ChooseSceneForBoardMode builds on ChooseScene but accepts only the board scene.
 */
#include "app/scene_choice.h"

#include <algorithm>
#include <charconv>

#include "platform/engine/engine.h"

namespace khela {

int ChooseScene(const Engine& engine, std::string_view choice, std::string& error) {
  auto scenes = engine.Scenes();
  if (scenes.empty()) {
    error = "no scenes are registered";
    return -1;
  }
  if (choice.empty()) {
    int lowest = scenes.front().index;
    // The list need not be sorted: indices 3, 1, 2 give 1.
    for (const auto& s : scenes) lowest = std::min(lowest, s.index);
    return lowest;
  }
  int index = -1;
  auto [end, ec] = std::from_chars(choice.data(), choice.data() + choice.size(), index);
  // The whole text must be a number. For "2b" parsing stops at the b, so it is looked up as a
  // name.
  bool numeric = ec == std::errc() && end == choice.data() + choice.size();
  if (numeric && engine.HasScene(index)) return index;
  if (!numeric) {
    if (int byName = engine.SceneIndexByName(choice); byName >= 0) return byName;
  }
  error = "no scene " + std::string(choice) + "; registered:";
  for (const auto& s : scenes) error += " " + std::to_string(s.index) + " \"" + s.name + "\"";
  return -1;
}

int ChooseSceneForBoardMode(const Engine& engine, std::string_view choice, int boardScene, std::string& error) {
  if (!engine.HasScene(boardScene)) {
    error = "--board-mode needs the board scene, which is not registered";
    return -1;
  }
  // Without a choice the board opens, not the lowest index.
  if (choice.empty()) return boardScene;
  const int chosen = ChooseScene(engine, choice, error);
  // A failed choice passes on -1 with the error ChooseScene already wrote.
  if (chosen < 0 || chosen == boardScene) return chosen;
  error = "--board-mode plays on the board scene (--scene " + std::to_string(boardScene) + "), not on scene " +
          std::string(choice) + ": drop --scene or choose the board";
  return -1;
}

}  // namespace khela
