#pragma once
// Scene 1, "MainMenu": the profile (picture, name, phone), the persistent balance
// display, referral, sign-out and the entries into play. Entries whose features have
// not been built yet are laid out but stay hidden.
namespace khela {

class Engine;

constexpr int kMainMenuSceneIndex = 1;
inline constexpr const char* kMainMenuSceneName = "MainMenu";

void BuildMainMenuScene(Engine& engine);

}  // namespace khela
