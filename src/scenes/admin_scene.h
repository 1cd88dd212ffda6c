#pragma once
// Scene 3 "Admin": the admin console. A login card (the access code goes to the server,
// which grants the admin role); once granted, the open deposit and withdrawal requests
// as rows with the player's balance and last ledger rows, each decided with its
// buttons. Reached from the main menu's discreet gear.
namespace khela {

class Engine;

constexpr int kAdminSceneIndex = 3;
constexpr const char* kAdminSceneName = "Admin";

void BuildAdminScene(Engine& engine);

}  // namespace khela
