#pragma once
// The app's scenes, registered with the engine by build index and name.
namespace khela {

class Engine;

// Build indices. The demo sits apart from the game's scenes (0 sign-in, 1 main menu,
// 2 match) so they never collide.
constexpr int kDemoSceneIndex = 9;

// Registers every scene of the app, one line each.
void RegisterScenes(Engine& engine);

}  // namespace khela
