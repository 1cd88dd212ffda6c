#pragma once
// The app's real scenes on an in-process server with the request operations installed:
// players with the menu open (its deposit and withdrawal windows) and administrators
// in the console, worked through their widgets by name.
#include <string>

#include "accounts/accounts_fixture.h"
#include "platform/automation/driver.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/toggle.h"
#include "scenes/admin_scene.h"
#include "scenes/main_menu_scene.h"
#include "scenes/scenes.h"
#include "server/requests/request_ops.h"
#include "wallet/get_request_info.h"
#include "wallet/request_coin.h"
#include "wallet/with_draw_container.h"

namespace khela {

struct AppDevice : Device {
  AppDevice(TestServer& server, const std::string& dir) : Device(server, dir), drive(*engine) {
    RegisterScenes(*engine);
  }
  // Signs in with the account's password and opens `scene`.
  void Open(const std::string& email, const std::string& playerId, int scene) {
    ASSERT_TRUE(Await(connection->SignInWithEmail(email, "secret123"))) << email;
    save().SetString("PlayerID", playerId);
    engine->LoadSceneNow(scene);
    Frames(10);
  }
  void Ok(const DriveResult& r) { EXPECT_TRUE(r.ok) << r.message; }
  bool Active(const char* name) const {
    GameObject* o = Find(name);
    return o && o->activeInHierarchy();
  }
  GetRequestInfo& console() const { return *Get<GetRequestInfo>(RequestRow::kConsoleObject); }
  Driver drive;
};

class WalletSceneTest : public AccountsTest {
 protected:
  WalletSceneTest() { requests::InstallRequestOps(server.core()); }

  struct Player {
    std::string email;
    std::string id;
  };
  // An email player (its record holds "50") whose stored balance is then set to `coins`.
  Player MakePlayer(const std::string& email, const nlohmann::json& coins) {
    Player p{email, MakeEmailPlayer(email)};
    server.OperatorSet("users/" + p.id + "/CoinData", coins);
    return p;
  }
  nlohmann::json Stored(const std::string& path) { return server.OperatorGet(path); }

  // An administrator with the console open and the code typed and granted.
  void SignInConsole(AppDevice& admin, const std::string& email) {
    Player a{email, MakeEmailPlayer(email)};
    admin.Open(a.email, a.id, kAdminSceneIndex);
    admin.Ok(admin.drive.Type("LogInCode", "1234"));
    admin.Ok(admin.drive.Click("Login"));
    ASSERT_TRUE(admin.RunUntil([&] { return !admin.Active("LoginPanel"); }));
  }
};

}  // namespace khela
