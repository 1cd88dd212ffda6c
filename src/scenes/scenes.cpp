/*
 * Gives the engine a build function for each scene under its index and name. Nothing is built
 * here.
 */
#include "scenes/scenes.h"

#include "platform/engine/engine.h"
#include "scenes/admin_scene.h"
#include "scenes/board_scene.h"
#include "scenes/demo_scene.h"
#include "scenes/main_menu_scene.h"
#include "scenes/sign_in_scene.h"

namespace khela {

void RegisterScenes(Engine& engine) {
  engine.RegisterScene(kSignInSceneIndex, kSignInSceneName, BuildSignInScene);
  // SignInFlow::SkipPicture loads this scene by the bare number 1, so its index has to stay 1.
  engine.RegisterScene(kMainMenuSceneIndex, kMainMenuSceneName, BuildMainMenuScene);
  engine.RegisterScene(kBoardSceneIndex, kBoardSceneName, BuildBoardScene);
  engine.RegisterScene(kAdminSceneIndex, kAdminSceneName, BuildAdminScene);
  engine.RegisterScene(kDemoSceneIndex, "Demo", BuildDemoScene);
}

}  // namespace khela
