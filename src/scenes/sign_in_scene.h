#pragma once
// Scene 0: sign-in. The email forms (AuthManager), the phone form and its code panel
// (PhoneAuth), the busy panels with their countdown and progress texts, the no-network
// panels and the picture step after registration.
namespace khela {

class Engine;

constexpr int kSignInSceneIndex = 0;
inline constexpr const char* kSignInSceneName = "SignIn";

void BuildSignInScene(Engine& engine);

}  // namespace khela
