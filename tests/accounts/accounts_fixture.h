#pragma once
// A device on an in-process server (with the referral operation installed) and
// helpers that run frames on the fixed clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/storage/save_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "server/accounts/referral_op.h"
#include "support/connected_device.h"
#include "support/test_server.h"
#include "wallet/private_data.h"

namespace khela {

// One device: an engine, its data folder and its connection to `server`, which also
// tells the engine whether the server is reachable.
struct Device : ConnectedDevice {
  Device(TestServer& server, const std::string& dataDir) : ConnectedDevice(server, dataDir) {
    connection->BindReachability(*engine);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Tick(1.0 / 60.0);
  }
  // Runs frames until `done` holds; false after `maxFrames`.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 240) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  template <typename T>
  bool Await(const Task<T>& t) {
    RunUntil([&] { return t.IsCompleted(); });
    return t.IsCompletedSuccessfully();
  }
  SaveStore& save() { return engine->Get<SaveStore>(); }
  size_t Sent() const { return link ? link->framesSent() : 0; }
};

// A download that is already over, with a body or a failure.
struct FinishedDownload final : Download {
  std::vector<uint8_t> bytes;
  std::optional<Error> error;
  float progress() const override { return 1; }
  bool done() const override { return true; }
  std::optional<Error> failure() const override { return error; }
  std::vector<uint8_t> body() const override { return bytes; }
};

// A persistent balance display, as the shell carries it.
inline PrivateData& AddBalanceDisplay(Engine& engine) {
  GameObject& root = engine.CreateObject("PrivateData");
  root.AddComponent<Canvas>();
  Text& label = engine.CreateObject("CoinText", root).AddComponent<Text>();
  PrivateData& data = root.AddComponent<PrivateData>();
  data.CoinText = &label;
  return data;
}

inline InputField& AddField(Engine& engine, GameObject& parent, const char* name) {
  return engine.CreateObject(name, parent).AddComponent<InputField>();
}
inline Text& AddLabel(Engine& engine, GameObject& parent, const char* name) {
  return engine.CreateObject(name, parent).AddComponent<Text>();
}

class AccountsTest : public ::testing::Test {
 protected:
  AccountsTest() {
    Log::SetStderr(false);
    InstallReferralOp(server.core());
  }
  ~AccountsTest() override { Log::SetStderr(true); }

  std::string DeviceDir(const std::string& name) const { return (server.dataDir() / name).string(); }

  // The 6-digit code of the newest text message.
  std::string LatestSmsCode() const {
    auto sms = server.Outbox("sms");
    if (sms.empty()) return {};
    std::smatch m;
    // The message body says "code is NNNNNN" (the recipient line may hold digits too).
    std::regex six("code is ([0-9]{6})");
    return std::regex_search(sms.back(), m, six) ? m[1].str() : std::string();
  }

  // Creates an email account with its record (balance "50") on a connection of its
  // own; returns the player id.
  std::string MakeEmailPlayer(const std::string& email, const std::string& password = "secret123") {
    Device d(server, DeviceDir("maker-" + email));
    Task<UserInfo> created = d.connection->CreateUserWithEmail(email, password);
    if (!d.Await(created)) return {};
    std::string id = created.Result().userId;
    std::string record = std::string("{\"Name\":\"Maker\",\"Gmail\":\"") + email +
                         "\",\"PhoneNumber\":\"0170\",\"CoinData\":\"50\"}";
    d.Await(d.connection->RootReference().Child("users").Child(id).SetRawJsonValue(record));
    d.connection->SignOut();
    return id;
  }

  TestServer server;
};

}  // namespace khela
