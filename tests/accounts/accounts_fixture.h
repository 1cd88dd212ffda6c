#pragma once
// A device on an in-process server: one engine whose GameServices are a
// ServiceConnection to a TestServer (with the referral operation installed), a data
// folder of its own, and helpers that run frames on the fixed clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>

#include "accounts/game_services.h"
#include "platform/client/service_connection.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/storage/save_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "server/accounts/referral_op.h"
#include "support/test_server.h"
#include "wallet/private_data.h"

namespace khela {

// One device: an engine, its data folder and its connection to `server`.
struct Device {
  Device(TestServer& server, const std::string& dataDir) {
    EngineOptions options;
    options.dataDir = dataDir;
    engine = std::make_unique<Engine>(options);
    ServiceConnectionOptions o;
    o.dataDir = dataDir;
    // Each link the connection opens is this device's.
    TransportFactory links = server.Links();
    TestServer* srv = &server;
    connection = std::make_unique<ServiceConnection>(
        engine->dispatcher(),
        [this, links, srv] {
          auto t = links();
          link = srv->lastLink();
          return t;
        },
        o);
    connection->BindReachability(*engine);
    GameServices& s = engine->Get<GameServices>();
    s.auth = connection.get();
    s.database = connection.get();
    s.files = connection.get();
    s.channel = connection.get();
  }
  ~Device() {
    engine.reset();
    connection.reset();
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
  int scene() const { return engine->activeScene().index; }
  GameObject* Find(const char* name) const { return engine->Find(name); }
  template <typename T>
  T* Get(const char* name) const {
    GameObject* o = engine->Find(name);
    return o ? o->GetComponent<T>() : nullptr;
  }
  void Type(const char* field, const std::string& text) {
    InputField* f = Get<InputField>(field);
    ASSERT_NE(f, nullptr) << field;
    f->SetText(text);
  }
  std::string Label(const char* name) const {
    Text* t = Get<Text>(name);
    return t ? t->text : "<no label " + std::string(name) + ">";
  }

  std::unique_ptr<Engine> engine;
  std::unique_ptr<ServiceConnection> connection;
  // The device's newest link (null before the first). framesSent() of a link counts
  // what went out on it.
  InProcessTransport* link = nullptr;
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
